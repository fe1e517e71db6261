#pragma once

#include "orvan/liberacao.h"
#include "orvan/pesquisa.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QVariant>

#include <dlfcn.h>

#include <stdexcept>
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
        // Beside this program; read from /proc so that it works before any QApplication exists.
        const QString path = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath())
                                 .dir()
                                 .filePath(QStringLiteral("liborvan_liberacao.so"));
        void* library = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_NODELETE);
        if (library == nullptr)
            throw std::runtime_error(std::string("dlopen: ") + dlerror());
        Plugin plugin;
        plugin.DBSync = reinterpret_cast<DBSyncProc>(dlsym(library, "DBSync"));
        plugin.Ex_F_LiberacaoCotaOC =
            reinterpret_cast<Ex_F_LiberacaoCotaOCProc>(dlsym(library, "Ex_F_LiberacaoCotaOC"));
        plugin.LibExit = reinterpret_cast<LibExitProc>(dlsym(library, "LibExit"));
        plugin.PesquisasGlobais = reinterpret_cast<PesquisasGlobaisProc>(dlsym(library, "PesquisasGlobais"));
        if (!plugin.DBSync || !plugin.Ex_F_LiberacaoCotaOC || !plugin.LibExit || !plugin.PesquisasGlobais)
            throw std::runtime_error("the plug-in lacks an entry");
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
