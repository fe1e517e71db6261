#pragma once

#include "host/SharedLibrary.h"
#include "orvan/liberacao.h"
#include "orvan/pesquisa.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QObject>
#include <QVariant>

#include <string>

// The built plug-in, loaded the way a host loads it and never unloaded (Qt lives on).
struct Plugin {
    DBSyncProc DBSync = nullptr;
    Ex_F_LiberacaoCotaOCProc Ex_F_LiberacaoCotaOC = nullptr;
    LibExitProc LibExit = nullptr;
    PesquisasGlobaisProc PesquisasGlobais = nullptr; // the search dialogs of the suite's screens

    static Plugin& load() {
        static Plugin plugin = open();
        return plugin;
    }

private:
    static Plugin open() {
        // Beside this program, found before any QApplication exists.
        static const host::SharedLibrary library(QDir(QString::fromStdString(host::programFolder()))
                                                     .filePath(QStringLiteral(PLUGIN_FILE_NAME))
                                                     .toStdString());
        Plugin plugin;
        plugin.DBSync = library.entry<DBSyncProc>("DBSync");
        plugin.Ex_F_LiberacaoCotaOC = library.entry<Ex_F_LiberacaoCotaOCProc>("Ex_F_LiberacaoCotaOC");
        plugin.LibExit = library.entry<LibExitProc>("LibExit");
        plugin.PesquisasGlobais = library.entry<PesquisasGlobaisProc>("PesquisasGlobais");
        return plugin;
    }
};

// The plug-in's objects are reached by name from the QApplication, their state through properties.
inline QObject* libraryObject(const char* name) {
    return qApp->findChild<QObject*>(QString::fromLatin1(name), Qt::FindChildrenRecursively);
}

inline QVariant libraryProperty(const char* object, const char* property) {
    QObject* found = libraryObject(object);
    return found ? found->property(property) : QVariant();
}

// The plug-in's windows have no parent: they are found among the top-level widgets.
inline int topLevelCount(const char* name) {
    int count = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        count += window->objectName() == QLatin1String(name);
    return count;
}
