#pragma once

#include "framework/C_Global_Form5.h"

class QAction;

namespace platform::controls {
class PopupMenu;
class SpeedButton;
} // namespace platform::controls

// The base of every working screen: the exit button B_Sair at the left of the tool bar, Esc through
// the pop-up menu item Sair1 (which clicks B_Sair, so a screen that changes what B_Sair does changes
// Esc too) and Enter moving to the next field as Tab does. Derived screens add their buttons to
// ToolBar1 after B_Sair with addToolButton, and run this class's create and show handling first when
// they override formCreate or formShow. The most-derived constructor calls created().
class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);

    // A button in the style of B_Sair (65 × 26 unless a width is given, flat, navy bold caption under its
    // picture), appended to ToolBar1; its click runs the handler inside the application's exception guard.
    platform::controls::SpeedButton* addToolButton(const QString& name, const QString& caption,
                                                   const QString& hint, std::function<void()> handler,
                                                   int width = 65);

    platform::controls::SpeedButton* B_Sair;
    platform::controls::PopupMenu* PopupMenu3;
    QAction* Sair1;

public slots:
    virtual void B_SairClick();
    void Sair1Click();

protected:
    void formCreate() override;
    void formShow() override;
    void formDestroy() override;
    void formKeyPress(QChar& key) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
