// What the test programs add to the project's precompiled headers (cmake/PrecompiledHeaders.h).
#pragma once

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#if defined(QT_CORE_LIB)
#include <QTemporaryDir>
#endif
