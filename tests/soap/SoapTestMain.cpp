#include "Catalogue.h"
#include "TestTypes.h"

#include <engine/Settings.h>

#include <gtest/gtest.h>

#include <QCoreApplication>

// The catalogue registers as the library's load does; the services that publish their own
// namespace get one from the settings, as an installation would give them.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    engine::Settings::instance().set("soap.WSTransacional", "namespace", "http://webservice.pamcard.test/");
    engine::Settings::instance().set("soap.LeitorCarnesWS", "namespace", "http://safetrace.test/ws");
    engine::Settings::instance().set("soap.SiviraFullWebServiceSoap", "namespace", "http://ravex.test/ws");
    integration::soap::registerCatalogue();
    integration::soap::TestTypes::Initialization();
    return RUN_ALL_TESTS();
}
