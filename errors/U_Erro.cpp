/*
 * Turns an exception's text into what the operator sees. Translate sorts by a marker in that text:
 * without it, MostraMensagem asks the database for the wording and shows this dialog; with it,
 * ProcessaInconsistenciaContabil has the database record the inconsistencies, lists them on a
 * separate screen and then clears them. The raw text of an ordinary error stays in
 * sMensagemTecnica, where the copy command picks it up. Database failures caught on the way leave
 * as new exceptions that name the failed step and quote the original message, so the caller of
 * Translate must be ready to catch them.
 */
#include "errors/U_Erro.h"

#include "errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/controls/Memo.h"
#include "platform/controls/PopupMenu.h"
#include "platform/controls/SpeedButton.h"
#include "platform/core/Exception.h"
#include "platform/data/Query.h"
#include "platform/ui/Application.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>

#include <memory>

// Goes back to null by itself when the dialog is deleted, so it can be tested before use.
QPointer<TF_Erro> F_Erro;

using platform::data::Query;

namespace {

// Translate looks for this text anywhere in the message, in this exact case: "ctb_online" would
// count as an ordinary error.
const QString MarcaContabilizacao = QStringLiteral("CTB_ONLINE");

// The background of the dialog: white, a navy frame and a soft blue band behind the icon.
QPixmap desenhaFundo(const QSize& size) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(0, 0, size.width(), 0);
    band.setColorAt(0.0, QColor(0, 0, 128));
    band.setColorAt(1.0, QColor(90, 120, 200));
    painter.fillRect(QRect(0, 0, size.width(), 6), band);
    painter.fillRect(QRect(0, size.height() - 6, size.width(), 6), band);
    QLinearGradient side(0, 0, 0, size.height());
    side.setColorAt(0.0, QColor(225, 232, 248));
    side.setColorAt(1.0, QColor(245, 247, 252));
    painter.fillRect(QRect(0, 6, 148, size.height() - 12), side);
    // A 2-pixel pen is centred on its path, so the rectangle is inset by 1 to keep the whole frame
    // inside the pixmap.
    painter.setPen(QPen(QColor(0, 0, 128), 2));
    painter.drawRect(QRectF(1, 1, size.width() - 2, size.height() - 2));
    painter.setPen(QColor(0, 0, 128));
    QFont title(QStringLiteral("MS Sans Serif"), 12, QFont::Bold);
    painter.setFont(title);
    painter.drawText(QRect(12, 150, 130, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Atenção"));
    return pixmap;
}

// The icon: a red disc with a white exclamation mark.
QPixmap desenhaIcone(const QSize& size) {
    QPixmap pixmap(size);
    // A new pixmap starts with undefined content; clearing it to transparent lets the dialog's
    // background show around the disc.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // At 53 x 57 the disc is 49 across and starts at (2, 4). The mark is sized from this value
    // too, so it scales with the icon.
    const double side = std::min(size.width(), size.height()) - 4;
    const QRectF disc((size.width() - side) / 2, (size.height() - side) / 2, side, side);
    QRadialGradient fill(disc.center() - QPointF(side / 6, side / 6), side / 1.4);
    fill.setColorAt(0.0, QColor(240, 90, 80));
    fill.setColorAt(1.0, QColor(170, 20, 20));
    painter.setBrush(fill);
    painter.setPen(QPen(QColor(120, 10, 10), 1.5));
    painter.drawEllipse(disc);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // For a disc of 49 the bar is 6.86 wide and runs from 12.8 to 33.4; the dot, centred at 43.2
    // with radius 4.25, begins at 38.9, which leaves the gap between them.
    const double barWidth = side * 0.14;
    painter.drawRoundedRect(
        QRectF(disc.center().x() - barWidth / 2, disc.top() + side * 0.18, barWidth, side * 0.42),
        barWidth / 2, barWidth / 2);
    painter.drawEllipse(disc.center() + QPointF(0, side * 0.3), barWidth * 0.62, barWidth * 0.62);
    return pixmap;
}

// The unique_ptr deletes the query at the end of the caller's scope even when an owner is given,
// and that also takes it off the owner's list of children. An empty resource name leaves the query
// without SQL.
std::unique_ptr<Query> consultaBase(QObject* owner, const QString& recurso) {
    auto query = std::make_unique<Query>(owner);
    query->setDatabaseName(QStringLiteral("Data_Base"));
    if (!recurso.isEmpty())
        query->loadSql(recurso);
    return query;
}

// The text that reaches the plain error box when the handler's own work fails: what failed and
// the error the operator was meant to see.
platform::Exception falhaDoTratamento(const QString& etapa, const std::exception& falha,
                                      const QString& mensagemOriginal) {
    return platform::Exception((etapa + QStringLiteral(":\n") + QString::fromUtf8(falha.what()) +
                                QStringLiteral("\n\nErro original:\n") + mensagemOriginal)
                                   .toStdString());
}

} // namespace

TF_Erro::TF_Erro(QWidget* parent)
    : platform::ui::Form(parent) {
    // Resources linked in from a static library are not found until they are registered. The
    // inconsistency screen makes the same call, so neither form relies on the other having been
    // built first.
    Q_INIT_RESOURCE(orvan_errors_sql);
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(479, 208);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    createComponents();
    created();
}

TF_Erro::~TF_Erro() = default;

void TF_Erro::createComponents() {
    // Siblings created later are stacked on top, so this label, which covers the whole dialog, has
    // to come first or it would hide the other controls.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 479, 208);
    Image1->setPixmap(desenhaFundo(QSize(479, 208)));

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(164, 14, 53, 57);
    Image2->setAttribute(Qt::WA_TranslucentBackground);
    Image2->setPixmap(desenhaIcone(QSize(53, 57)));

    Memo1 = new platform::controls::Memo(this, QStringLiteral("Memo1"));
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setReadOnly(true);
    QPalette navy = Memo1->palette();
    navy.setColor(QPalette::Text, QColor(0, 0, 128));
    navy.setColor(QPalette::Base, Qt::white);
    Memo1->setPalette(navy);

    SpeedButton1 = new platform::controls::SpeedButton(this, QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(270, 169, 100, 25);
    SpeedButton1->setCaption(QStringLiteral("&OK"));
    SpeedButton1->setFlat(true);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->setCaptionFont(platform::controls::SpeedButton::toolBarFont(),
                                 platform::controls::SpeedButton::toolBarColor());
    SpeedButton1->onClick([this] { SpeedButton1Click(); });

    PopupMenu1 = new platform::controls::PopupMenu(Memo1, QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->addItem(QStringLiteral("Copiarinformaestcnicas1"),
                                                  QStringLiteral("Copiar informações técnicas"),
                                                  QKeySequence(), [this] { Copiarinformaestcnicas1Click(); });
    Fechar1 = PopupMenu1->addItem(QStringLiteral("Fechar1"), QStringLiteral("Fechar"),
                                  QKeySequence(Qt::Key_Return), [this] { SpeedButton1Click(); });
}

// With an available area of 1920 x 1040 at the origin, its centre (959, 519) less the dialog's
// (239, 103) puts the corner at (720, 416). Without a primary screen the position is left as it
// is.
void TF_Erro::formShow() {
    // Centred on the screen, as the dialog has no caption bar to move it by.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    Memo1->setFocus();
}

void TF_Erro::Translate(QObject* Sender, const std::exception& E) {
    Q_UNUSED(Sender);
    const QString mensagem = QString::fromUtf8(E.what());
    if (mensagem.contains(MarcaContabilizacao))
        ProcessaInconsistenciaContabil(mensagem);
    else
        MostraMensagem(mensagem);
}

void TF_Erro::MostraMensagem(const QString& mensagem) {
    // An error raised while the dialog itself is up cannot reuse it: the plain error box shows it.
    if (isVisible())
        throw platform::Exception(mensagem.toStdString());
    // Stored only after the check above, so an error raised while the dialog is up does not
    // replace the technical text that belongs to the message on screen.
    sMensagemTecnica = mensagem;
    {
        // The inner block ends the query's life before showModal, so it is not kept while the
        // operator reads the message.
        std::unique_ptr<Query> query = consultaBase(this, QStringLiteral(":/errors/sql/Q_MensagemErro.sql"));
        query->paramByName(QStringLiteral("1")).setAsString(mensagem);
        try {
            query->open();
            QString texto = query->fieldByName(QStringLiteral("mensagem")).asString();
            // The pairs go first: replacing the single "\r" before them would turn each "\r\n"
            // into two line breaks. The copy command later splits the memo's text on "\n".
            texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
            Memo1->setPlainText(texto);
        } catch (const std::exception& falha) {
            throw falhaDoTratamento(
                QStringLiteral("Não foi possível obter a mensagem do erro no banco de dados"), falha,
                mensagem);
        }
    }
    showModal();
}

// Runs in three steps: record, show, clear. An exception from the first two is held in falha until
// the clearing has been tried, then goes out with the step's name.
void TF_Erro::ProcessaInconsistenciaContabil(const QString& mensagem) {
    // Whatever fails here, the clean-up block below still runs; the first failure is reported after it.
    std::exception_ptr falha;
    // Set before each step starts, so that after a failure it names the step that was running.
    QString etapa;
    try {
        etapa = QStringLiteral("Não foi possível registrar as inconsistências da contabilização");
        {
            // The block as one line: "BEGIN", the procedure call and "END;" with nothing between.
            std::unique_ptr<Query> grava =
                consultaBase(nullptr, QStringLiteral(":/errors/sql/GravaInconsistencia.sql"));
            grava->execSQL();
        }
        etapa = QStringLiteral("Não foi possível mostrar as inconsistências da contabilização");
        // If the form's constructor throws, there is no form to release yet, and the outer handler
        // records the failure.
        auto* tela =
            platform::ui::Application::instance().createForm<TF_ProcessarContabilizacaoInconsistencia>();
        F_ProcessarContabilizacaoInconsistencia = tela;
        try {
            // The form's constructor has already opened this query, so it is closed and read again
            // here. With no rows the window is not shown and the clearing follows directly.
            tela->Q_Inconsistencia->close();
            tela->Q_Inconsistencia->open();
            if (tela->Q_Inconsistencia->recordCount() > 0)
                tela->showModal();
        } catch (...) {
            // The form is released on the failing path as well as on the normal one, and the
            // exception goes on to the outer handler.
            tela->release();
            throw;
        }
        tela->release();
    } catch (...) {
        falha = std::current_exception();
    }

    try {
        std::unique_ptr<Query> zera =
            consultaBase(nullptr, QStringLiteral(":/errors/sql/ZeraInconsistencia.sql"));
        zera->execSQL();
    } catch (const std::exception& falhaLimpeza) {
        const QString limpeza =
            QStringLiteral("Não foi possível limpar as inconsistências da contabilização");
        // With no earlier failure, the clean-up's own error is the one to report. Otherwise its
        // text goes into etapa, giving "first step (clean-up step: its cause)" ahead of the first
        // cause.
        if (!falha)
            throw falhaDoTratamento(limpeza, falhaLimpeza, mensagem);
        // Both failures reach the operator: the first one, then the clean-up's.
        etapa += QStringLiteral(" (") + limpeza + QStringLiteral(": ") +
                 QString::fromUtf8(falhaLimpeza.what()) + QStringLiteral(")");
    }
    if (falha) {
        try {
            // Rethrown to sort it by type. Abort is caught ahead of the general handler and passes
            // on unchanged; an exception of a type not listed here also leaves as it is.
            std::rethrow_exception(falha);
        } catch (const platform::Abort&) {
            throw;
        } catch (const std::exception& primeira) {
            throw falhaDoTratamento(etapa, primeira, mensagem);
        }
    }
}

void TF_Erro::SpeedButton1Click() {
    setModalResult(platform::ui::ModalResult::Ok);
}

void TF_Erro::Copiarinformaestcnicas1Click() {
    const QString quebra = QStringLiteral("\r\n");
    // The memo's text as its lines give it: each line ended by a line break, nothing for no lines.
    QString textoMemo;
    const QString conteudo = Memo1->toPlainText();
    if (!conteudo.isEmpty()) {
        QStringList linhas = conteudo.split(u'\n');
        // Text ending in a line break splits into one empty piece too many: "a\nb\n" gives "a",
        // "b" and "". Dropping the last keeps the copy at two lines. A single empty piece is kept.
        if (linhas.size() > 1 && linhas.last().isEmpty())
            linhas.removeLast();
        for (const QString& linha : linhas)
            textoMemo += linha + quebra;
    }
    // A line break is added after each entry. The memo's text already ends in one, so it and the
    // empty entry leave two blank lines before the technical heading.
    const QStringList entradas = {QStringLiteral("****** Mensagem Exibida ******"), textoMemo, QString(),
                                  QStringLiteral("****** Mensagem Técnica ******"), sMensagemTecnica};
    QString texto;
    for (const QString& entrada : entradas)
        texto += entrada + quebra;
    QGuiApplication::clipboard()->setText(texto);
}
