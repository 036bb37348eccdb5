#pragma once

#include "model/AppModel.h"
#include "ui/sources/SourceMenuContent.h"

#include <QAbstractButton>
#include <QMenu>
#include <QPointer>

#include <functional>
#include <memory>

namespace tolvane {

class ModelBridge;

/**
    The pull-down that names the current source and changes it. Its face is only the label: the
    compact one (the main window's) is the source name and an up-down chevron in one row; the other
    is the name over the caption (sourceCaption()), aligned to the trailing edge. The compact name
    takes the room the row leaves it and ends in "…" when it is longer; its tooltip and its
    accessibility name then still carry it whole. Clicked, it opens
    a menu of the detected sources best first, each with its reasons on a second line (choosing
    one remembers it as the DJ's choice), the channel pairs of an input with three channels or
    more, "Detect Again" and "Setup…", which opens the setup window through the host's hook. It
    cannot be opened while a take runs, and its help text says why. The label and an open menu
    follow the model through the bridge. GUI thread only, where the model's executor runs; the
    bridge must outlive the menu.
*/
class SourceMenu : public QAbstractButton {
public:
    /** Opens a window by its identifier ("guide"). */
    using OpenWindow = std::function<void(const QString&)>;

    SourceMenu(ModelBridge& bridge, bool compact, QWidget* parent = nullptr);

    void setOpenWindow(OpenWindow openWindow) { openWindow_ = std::move(openWindow); }
    const SourceMenuContent& content() const { return content_; }
    bool compact() const { return compact_; }

    /** Fills `menu` with the items of the current content, wired to the model. */
    void populate(QMenu& menu);
    /** The menu opened by the last click while it is open; else null. */
    QMenu* openMenu() const { return open_; }

    /** The name as the label shows it: in the compact form cut to the room it has, ending in "…". */
    QString shownLabel() const;
    /** Where the label's name and chevron lie in the button. */
    QRectF labelRect() const;

    /** The compact label's whole name; it makes do with its first letter when the row is narrow. */
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    /** The help text, led by the whole name while the label shows it cut. */
    void showHelp();
    void refresh();
    /** Shows content_: the enabled state, the texts, the label's size and an open menu's items. */
    void apply(bool relabel);
    void showMenu();

    std::shared_ptr<AppModel> model_;
    bool compact_;
    OpenWindow openWindow_;
    SourceMenuContent content_;
    QPointer<QMenu> open_;
};

} // namespace tolvane
