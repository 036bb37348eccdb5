#pragma once

#include "setup/Rig.h"
#include "ui/controls/KeyPress.h"

#include <QWidget>

#include <array>
#include <functional>
#include <vector>

namespace tolvane {

/**
    One rig of the picker: its gear pictures, lit, over its short name and its note, on a dark
    rounded card that lightens while the pointer is over it (the name turns lime then). Pressing it
    anywhere on the card picks the rig. Its accessibility name is the rig's full title. GUI thread
    only.
*/
class RigTile : public KeyPress {
public:
    RigTile(const Rig& rig, std::function<void(const Rig&)> pick, QWidget* parent = nullptr);

    const Rig& rig() const { return rig_; }
    bool hovered() const { return hovered_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintContent(QPainter& painter, QSizeF size) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Rig rig_;
    std::function<void(const Rig&)> pick_;
    bool hovered_ = false;
};

/**
    The guide's first stage: "What do you mix on?" over the catalogue's rigs as tiles, three in the
    first row and the rest in the second, each row's tiles sharing its width; below them two quiet
    links open the side pages, 0 the basics and 1 the permissions. It keeps no state. GUI thread
    only.
*/
class RigPicker : public QWidget {
public:
    RigPicker(std::function<void(const Rig&)> pick, std::function<void(int)> open, QWidget* parent = nullptr);

    const std::vector<RigTile*>& tiles() const { return tiles_; }
    /** The basics link, then the permissions link. */
    const std::array<QAbstractButton*, 2>& links() const { return links_; }

private:
    std::vector<RigTile*> tiles_;
    std::array<QAbstractButton*, 2> links_{};
};

} // namespace tolvane
