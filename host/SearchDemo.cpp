/*
 * Runs one search dialog of the plug-in and turns its answer into text. Open holds the caller
 * until the dialog closes, so for a picture a timer is started beforehand and does its work from
 * inside the dialog's own event loop. That timer finds the dialog by object name, fills it in,
 * saves the picture and presses cancel, which lets Open return. Without a screenshot folder no
 * timer is started and a person answers the dialog.
 */
#include "host/SearchDemo.h"

#include "host/Plugin.h"
#include "host/UnexpectedWindows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <stdexcept>

namespace host {

namespace {

const QString Clientes = QStringLiteral("select ID_ENTIDADE, NOME, CPF_CNPJ from orvan_ven.entidade");
const QString Ordens =
    QStringLiteral("select o.ID_ORDEM_COMPRA_GADO, o.DATA_ABATE, e.NOME PECUARISTA, o.SITUACAO\n"
                   "  from orvan_pec.ordem_compra_gado o, orvan_ven.entidade e\n"
                   " where e.ID_ENTIDADE = o.ID_ENTIDADE_PROPRIETARIO");

QString text(const QVariant& value) {
    return value.isNull() ? QStringLiteral("(nenhum)") : value.toString();
}

// What a person would do before the picture: a search typed and run, and in the multi-select
// dialog the inactive rows shown too.
void prepare(QWidget* dialog, const QString& search) {
    // The search needs both the edit field and a text; global5report passes an empty one, so there
    // only the check box below is clicked.
    if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("Word_Search"));
        edit && !search.isEmpty()) {
        edit->setText(search);
        // Each of the two button names is tried, and one that the dialog lacks is passed over.
        for (const char* name : {"B_Pesquisa", "B_Localiza"})
            if (auto* button = dialog->findChild<QAbstractButton*>(QString::fromLatin1(name)))
                button->click();
    }
    if (auto* inativos = dialog->findChild<QCheckBox*>(QStringLiteral("chkInativos")))
        inativos->click();
}

// Renders the dialog once it is shown, then cancels it.
void photographWhenShown(const QString& name, const QString& directory, const QString& search,
                         UnexpectedWindows& unexpected) {
    // Owned by the application, since this function returns before the dialog exists. The handler
    // keeps a reference to unexpected, which must therefore outlive the timer.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, name, directory, search, &unexpected] {
        QWidget* dialog = QApplication::activeModalWidget();
        // Until the dialog is up, each tick does nothing and the next one looks again.
        if (dialog == nullptr || !dialog->isVisible())
            return;
        // The timer keeps running here, so the expected dialog is still photographed once the
        // other window has gone.
        if (dialog->objectName() != name) {
            unexpected.handle(dialog);
            return;
        }
        // Stopped before any events are processed below, or another tick could enter this handler
        // again for the same dialog. Deletion waits for the event loop because the timer's own
        // handler is still running.
        timer->stop();
        timer->deleteLater();
        prepare(dialog, search);
        // Lets pending layout and paint events run, so that the picture shows the search's result.
        QApplication::processEvents();
        const QString path = QDir(directory).filePath(name + QStringLiteral(".png"));
        if (!QDir().mkpath(directory) || !dialog->grab().save(path, "PNG"))
            qWarning("orvan-host: cannot write %s", qUtf8Printable(path));
        // Clicked even when the picture could not be saved; otherwise Open would go on waiting.
        if (auto* cancel = dialog->findChild<QAbstractButton*>(QStringLiteral("B_Cancela")))
            cancel->click();
    });
    timer->start(100);
}

} // namespace

QString runSearchDemo(Plugin& plugin, const QString& dialog, const QString& screenshotDir,
                      UnexpectedWindows& unexpected) {
    const orvan::PesquisasGlobais* dialogs = plugin.pesquisasGlobais();
    const bool photograph = !screenshotDir.isEmpty();
    if (dialog == QLatin1String("global")) {
        if (photograph)
            photographWhenShown(QStringLiteral("F_PesquisaGlobal"), screenshotDir, QStringLiteral("an"),
                                unexpected);
        orvan::PesquisaGlobal& pesquisa = *dialogs->F_PesquisaGlobal;
        // The statement is given in two parts, the select and the condition with its order;
        // :WordSearch in the second stands for the typed text.
        pesquisa.setSql({Clientes, QStringLiteral(" where NOME like :WordSearch order by NOME")});
        pesquisa.setResultField(1);
        pesquisa.setWordSearch(true);
        return text(pesquisa.Open());
    }
    if (dialog == QLatin1String("global2")) {
        if (photograph)
            photographWhenShown(QStringLiteral("F_PesquisaGlobal2"), screenshotDir, QStringLiteral("ar"),
                                unexpected);
        return text(dialogs->F_PesquisaGlobal2->Open(Ordens, 1, 3, 1, orvan::pgWordSearch));
    }
    if (dialog == QLatin1String("global5")) {
        if (photograph)
            photographWhenShown(QStringLiteral("F_PesquisaGlobal5"), screenshotDir, QStringLiteral("agro"),
                                unexpected);
        return text(
            dialogs->F_PesquisaGlobal5->Open(QStringLiteral("select rowid, ID_ENTIDADE, NOME, CPF_CNPJ "
                                                            "from orvan_ven.entidade"),
                                             2, 3, 3, orvan::pgWordSearch, QStringLiteral("NOME")));
    }
    if (dialog == QLatin1String("global5report")) {
        if (photograph)
            photographWhenShown(QStringLiteral("F_PesquisaGlobal5Report"), screenshotDir, QString(),
                                unexpected);
        orvan::TParametrosPesquisa& parametros = dialogs->F_PesquisaGlobal5Report->parametrosPesquisa();
        // ATIVO is 0 for an order whose SITUACAO is CA and 1 for the others, a null SITUACAO
        // included, as the comparison is then not true.
        parametros.Sql = QStringLiteral(
            "select 0 SEL, o.ID_ORDEM_COMPRA_GADO, o.DATA_ABATE, e.NOME PECUARISTA, o.SITUACAO,\n"
            "       case when o.SITUACAO = 'CA' then 0 else 1 end ATIVO\n"
            "  from orvan_pec.ordem_compra_gado o, orvan_ven.entidade e\n"
            " where e.ID_ENTIDADE = o.ID_ENTIDADE_PROPRIETARIO\n"
            " order by o.DATA_ABATE, o.ID_ORDEM_COMPRA_GADO");
        parametros.utilizaMultiplasSelecao = true;
        parametros.ResultField = 1;
        parametros.DefaultField = 3;
        const std::optional<QStringList> chosen = dialogs->F_PesquisaGlobal5Report->Open();
        // No value at all gives (nenhum), while several choices are joined with blanks: 12 and 15
        // become "12 15".
        return chosen ? chosen->join(u' ') : QStringLiteral("(nenhum)");
    }
    // Reached only when no name above matched; the comparisons are exact, so Global is refused
    // too.
    throw std::runtime_error("--pesquisa takes global, global2, global5 or global5report, not " +
                             dialog.toStdString());
}

} // namespace host
