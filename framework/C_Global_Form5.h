#pragma once

#include "platform/controls/AlignedLayout.h"
#include "platform/ui/Form.h"

namespace platform::controls {
class Bevel;
class Panel;
class ToolBar;
} // namespace platform::controls

// The root of every working screen: the white tool bar across the top with its margin, its spacer
// before the first button and the rule beneath it. Layout only; the behaviour is TF_Single_Form5's.
// Derived screens place their own controls with alignedLayout() below the tool bar, and their
// buttons in ToolBar1.
class TF_Global_Form5 : public platform::ui::Form {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);

    platform::controls::AlignedLayout* alignedLayout() const { return m_layout; }

    platform::controls::Panel* Panel_ToolBar;
    platform::controls::Panel* Panel_TopToolBar;
    platform::controls::ToolBar* ToolBar1;
    platform::controls::Panel* Panel_Separator_1;
    platform::controls::Bevel* Bevel_Panel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    platform::controls::AlignedLayout* m_layout;
};
