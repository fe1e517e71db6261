#pragma once

#include "platform/ui/Form.h"

#include <QPointer>
#include <QString>

#include <exception>

class QAction;
class QLabel;

namespace platform::controls {
class Memo;
class PopupMenu;
class SpeedButton;
} // namespace platform::controls

// The library's error dialog "Mensagem" and its application-wide exception handler Translate. An
// ordinary error is shown with the message the database makes of it (the raw text stays as the
// technical information the operator can copy); an error of the online accounting opens the list of
// accounting inconsistencies instead. One instance lives as long as the library and is reused.
class TF_Erro : public platform::ui::Form {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);
    ~TF_Erro() override;

    QLabel* Image1;
    QLabel* Image2;
    platform::controls::Memo* Memo1;
    platform::controls::SpeedButton* SpeedButton1;
    platform::controls::PopupMenu* PopupMenu1;
    QAction* Copiarinformaestcnicas1;
    QAction* Fechar1;

    // The application's exception event. When its own database work fails, it raises an error that
    // carries that failure and the original message, for the plain error box of the application.
    void Translate(QObject* Sender, const std::exception& E);
    void SpeedButton1Click();
    void Copiarinformaestcnicas1Click();

    // The raw message of the last ordinary error shown (also readable as the property of that name).
    Q_PROPERTY(QString sMensagemTecnica READ mensagemTecnica)
    QString mensagemTecnica() const { return sMensagemTecnica; }

protected:
    void formShow() override;

private:
    void createComponents();
    void MostraMensagem(const QString& mensagem);
    void ProcessaInconsistenciaContabil(const QString& mensagem);

    QString sMensagemTecnica;
};

extern QPointer<TF_Erro> F_Erro;
