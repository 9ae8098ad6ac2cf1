#pragma once

#include "app/welcome/WelcomeGuideSymbol.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPushButton>
#include <QWidget>

#include <functional>

namespace tarnwick {

// A colour the guide's views resolve from their palette when they paint, so they follow the theme.
using WelcomeGuideColour = std::function<QColor(const QPalette&)>;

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

// A symbol in a square of `side` pixels, tinted when painted.
struct WelcomeTintedSymbol {
    WelcomeGuideSymbol symbol;
    int side;
    WelcomeGuideColour tint;

    // Draws it centred in the widget, tinted from the widget's palette at `opacity`.
    void paint(QPainter& painter, const QWidget& widget, qreal opacity = 1) const;
};

class WelcomeSymbolView final : public QWidget {
    Q_OBJECT

public:
    explicit WelcomeSymbolView(WelcomeTintedSymbol symbol, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WelcomeTintedSymbol m_symbol;
};

// A borderless button that shows only a symbol.
class WelcomeSymbolButton final : public QAbstractButton {
    Q_OBJECT

public:
    explicit WelcomeSymbolButton(WelcomeTintedSymbol symbol, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WelcomeTintedSymbol m_symbol;
};

// The application's mark: a rounded gradient square with sparkles.
class WelcomeAppMarkView final : public QWidget {
    Q_OBJECT

public:
    explicit WelcomeAppMarkView(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {64, 64}; }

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

// A capsule button filled with the accent colour, with a white bold title.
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

    WelcomeIconBox(WelcomeGuideSymbol symbol, Status status, QWidget* parent = nullptr);

    Status status() const { return m_status; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Status m_status;
};

} // namespace tarnwick
