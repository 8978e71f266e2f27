#pragma once

#include "commands/document_commands.h"
#include "menu_window/menu_host.h"
#include "platform/system/common_dialog1.h"
#include "platform/widgets/rich_text_box1.h"
#include "state/module1.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

// A host for the menu window in place of the main window: a plain window with
// a real text area and the document commands on it. It reads the settings as
// the main window does at start-up, and logs every call the menu makes, with
// what the call sees of the state; watch runs at each call, before the host
// does its part.
class TestHost : public QWidget, public MenuHost {
public:
    TestHost()
    {
        Module1::Nacti_Nastaveni();
        resize(800, 600);
        m_text = new RichTextBox1(this);
        m_text->setGeometry(0, 8, 800, 592);
        m_commands = std::make_unique<DocumentCommands>(m_text, DocumentCommands::StatusOutput(),
                                                        new CommonDialog1(this));
    }

    RichTextBox1 *textArea() const { return m_text; }

    // Kept by the const calls too.
    mutable QStringList calls;
    std::function<void(const QString &call)> watch;

    QWidget *hostWindow() override { return this; }
    DocumentCommands &commands() override { return *m_commands; }
    void Akt_Okna() override
    {
        log(QStringLiteral("Akt_Okna LightOn=%1 LightPercent=%2")
                .arg(Module1::state().LightOn)
                .arg(Module1::state().LightPercent));
    }
    void Prepni_Svetlo() override
    {
        log(QStringLiteral("Prepni_Svetlo LightOn=%1").arg(Module1::state().LightOn));
        Module1::state().LightOn = !Module1::state().LightOn;
    }
    void Aktivni_Velikost() override
    {
        log(QStringLiteral("Aktivni_Velikost HeadingMode=%1").arg(Module1::state().HeadingMode));
        m_text->setSelFontSize(Module1::state().activeSize());
    }
    QString documentText() const override
    {
        log(QStringLiteral("documentText"));
        return m_text->Text();
    }
    void setSelectionColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) override
    {
        log(QStringLiteral("setSelectionColour %1 %2 %3").arg(red).arg(green).arg(blue));
        m_text->setSelColor(red, green, blue);
    }

private:
    void log(const QString &call) const
    {
        calls << call;
        if (watch)
            watch(call);
    }

    RichTextBox1 *m_text = nullptr;
    std::unique_ptr<DocumentCommands> m_commands;
};
