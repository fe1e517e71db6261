// The standard library's and Qt's headers that most of our sources parse: compiled once per target
// instead of once per source file, since they cost more than most files' own code. Each Qt group is
// taken only where the target links that module.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#if defined(QT_CORE_LIB)
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#endif
#if defined(QT_WIDGETS_LIB)
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableView>
#include <QWidget>
#endif
