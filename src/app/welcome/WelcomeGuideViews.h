#pragma once

#include "conversation/chrome/ChromeColour.h"
#include "conversation/icons/ConversationSymbol.h"

#include <QPushButton>
#include <QWidget>

class QAbstractButton;

namespace tarnwick {

// The panel's content: a rounded popover fill with a close button in its top right corner.
class WelcomeGuideRootView final : public QWidget {
    Q_OBJECT

public:
    explicit WelcomeGuideRootView(QWidget* parent = nullptr);

    QAbstractButton* closeButton() const { return m_closeButton; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QAbstractButton* m_closeButton;
};

// A symbol filling a square of `side` pixels, tinted from the palette when painted.
class WelcomeSymbolView final : public QWidget {
    Q_OBJECT

public:
    WelcomeSymbolView(ConversationSymbol symbol, int side, ChromeColour tint, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ConversationSymbol m_symbol;
    ChromeColour m_tint;
};

// The application's mark: a rounded gradient square with sparkles.
class WelcomeAppMarkView final : public QWidget {
    Q_OBJECT

public:
    explicit WelcomeAppMarkView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A rounded card behind one row.
class WelcomeCardView final : public QWidget {
    Q_OBJECT

public:
    explicit WelcomeCardView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// One keycap; it never changes state in place (the guide builds new ones).
class WelcomeKeycapView final : public QWidget {
    Q_OBJECT

public:
    WelcomeKeycapView(const QString& title, bool isHighlighted, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    bool isHighlighted() const { return m_isHighlighted; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    bool m_isHighlighted;
};

// A page indicator: a pill when active, a dot otherwise.
class WelcomeProgressDotView final : public QWidget {
    Q_OBJECT

public:
    explicit WelcomeProgressDotView(bool isActive, QWidget* parent = nullptr);

    bool isActive() const { return m_isActive; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_isActive;
};

// A capsule button filled with the accent colour, with a white bold title. It never takes the
// focus: keys belong to the panel, which lights keycaps and knows Return and Escape.
class WelcomeAccentButton final : public QPushButton {
    Q_OBJECT

public:
    explicit WelcomeAccentButton(const QString& title, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The rounded square behind a row's symbol: green with a checkmark when granted, grey with the
// row's own symbol otherwise.
class WelcomeIconBox final : public QWidget {
    Q_OBJECT

public:
    enum class Status { granted, needsAccess };

    WelcomeIconBox(ConversationSymbol symbol, Status status, QWidget* parent = nullptr);

    Status status() const { return m_status; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Status m_status;
};

} // namespace tarnwick
