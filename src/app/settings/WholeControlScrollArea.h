#pragma once

#include <QScrollArea>

namespace tarnwick {

// A scroll area that shows the whole control the Tab key moves the focus to, where it fits.
// QScrollArea shows only a text editor's cursor line, which leaves a multi-line editor cut off at
// the viewport's edge.
class WholeControlScrollArea final : public QScrollArea {
    Q_OBJECT

public:
    explicit WholeControlScrollArea(QWidget* parent = nullptr);

protected:
    bool focusNextPrevChild(bool next) override;
};

} // namespace tarnwick
