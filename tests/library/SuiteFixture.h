/*
 * Builds a throwaway suite database in a temporary folder and points the engine's settings at it.
 * The constructor works in order: schema, companies, login, role password, and last the alias and
 * the library's own settings, so nothing names the file before it is complete. Tests reach the
 * same file through the alias or through path().
 */
#pragma once

#include <engine/Settings.h>
#include <suite_db/Fixture.h>
#include <suite_db/SuiteDb.h>

#include "../support/TestAlias.h"

#include <QTemporaryDir>

#include <string>
#include <vector>

inline suite_db::Company company(int codigo, const std::string& razaoSocial = "FRIGORIFICO ORVAN LTDA") {
    suite_db::Company company;
    company.codigo = codigo;
    company.razaoSocial = razaoSocial;
    return company;
}

// A small stand-in database with one login, the application role and the companies a case names,
// reachable by the alias the library's settings name.
class SuiteFixture {
public:
    static constexpr const char* Alias = "LIBTEST";
    static constexpr const char* User = "LIBERADOR";
    static constexpr const char* Password = "Senha123";
    static constexpr const char* RolePassword = "ROTU1QBFIMHAT2CT3ZZADBDGDMY48";

    explicit SuiteFixture(const std::vector<suite_db::Company>& companies = {company(1)}) {
        suite_db::install();
        m_path = m_dir.filePath(QStringLiteral("suite.db")).toStdString();
        suite_db::createSchema(m_path);
        std::vector<int> codes;
        {
            // The scope ends this fixture before createLogin and setRolePassword are given the
            // same path; the codes gathered here tie the login to the companies just added.
            suite_db::Fixture fixture(m_path);
            for (const suite_db::Company& each : companies) {
                fixture.addCompany(each);
                codes.push_back(each.codigo);
            }
        }
        suite_db::createLogin(m_path, User, Password, codes);
        suite_db::setRolePassword(m_path, RolePassword);
        // The settings are one shared instance, so the values of the fixture built last are the
        // ones in force.
        engine::Settings& settings = engine::Settings::instance();
        settings.set("aliases", Alias, testAliasValue(m_path));
        settings.set("library", "server_name", Alias);
        settings.set("library", "user_name", User);
        settings.set("library", "password", Password);
        settings.set("library", "role_password", RolePassword);
    }

    const std::string& path() const { return m_path; }

private:
    // QTemporaryDir deletes its folder when destroyed, so the path holds only while the fixture
    // lives.
    QTemporaryDir m_dir;
    std::string m_path;
};
