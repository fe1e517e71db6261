#pragma once

#include "Plugin.h"
#include "SuiteFixture.h"
#include "tests/support/TopLevelWindows.h"

#include <engine/Connection.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

// A test of the plug-in as a host drives it: a stand-in database with the given companies, the host's
// own session on company 1 handed over through DBSync, and the list screens it opened freed afterwards.
class PluginSessionTest : public testing::Test {
protected:
    explicit PluginSessionTest(const std::vector<suite_db::Company>& companies)
        : suite(companies) {}

    void SetUp() override {
        rows().addReferenceData();
        plugin = &Plugin::load();
        host = engine::Connection::open(SuiteFixture::Alias, SuiteFixture::User, SuiteFixture::Password);
        setCompany(1);
        plugin->DBSync(0, host.handle(), 0);
    }

    void TearDown() override { deleteTopLevelWindows(QStringLiteral("F_LiberacaoCotaOC")); }

    suite_db::Fixture& rows() {
        if (!m_rows)
            m_rows = std::make_unique<suite_db::Fixture>(suite.path());
        return *m_rows;
    }

    // The session's company; none clears it.
    void setCompany(std::optional<int> company) {
        engine::Params params;
        params.set("empresa", company ? engine::Value(*company) : engine::Value());
        host.execute("BEGIN ORVAN.PKG_ORVAN.SET_EMPRESA(:empresa); END;", params);
    }

    SuiteFixture suite;
    std::unique_ptr<suite_db::Fixture> m_rows;
    Plugin* plugin = nullptr;
    engine::Connection host;
};
