#pragma once

#include "platform/data/Database.h"
#include "platform/grid/GridLocalizer.h"
#include "platform/lang/LanguageDispatcher.h"
#include "platform/ui/ImageList.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

// The shared data module: the one database connection "Data_Base" that every query of the library
// names, and the language dispatcher. Created at load, owned by the application object, freed by
// LibExit.
class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject* owner = nullptr);

    platform::lang::LanguageDispatcher* siLangDispatcher_Main;
    platform::data::Database* Database1;
    // Carried for other screens of the suite; nothing in this library draws from them.
    platform::ui::ImageList* imageListVeiculos;
    platform::ui::ImageList* ImageListCheckListVeiculos;
    platform::ui::ImageList* ImageListPneus;
    platform::grid::GridLocalizer* cxLocalizer; // the pack has one localizer; this is it

    void Database1AfterConnect(platform::data::Database& database);
    void DataModuleCreate();
    void SetEmpresa(double codigo_empresa);

    // The parameter list Database1 starts with; the login comes from the settings.
    static QStringList defaultParams();
    // The grid pack's translation file: beside the host's executable, where hosts have always put it,
    // else in the site's settings folder (an installed host's folder is the system's).
    static QString translationFilePath();
    static QString translationFilePath(const QString& programFolder, const QString& siteFolder);
    // Loads the pack's captions from the file when it exists; a missing file changes nothing.
    void loadTranslation(const QString& path);
};

extern QPointer<TDataModule_Library> DataModule_Library;

// Library-wide helpers; each runs a query of its own on Data_Base.
QString NomeEmpresa(double codigo_empresa);
QVariant EmpresaAtual();
QDateTime DataHoraServidor();
void LeParametrosSessao(QString& parametros);
