#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <string>

namespace tolvane {

/**
    The application's windows by identifier ("main", "guide"): each is made by its factory when it
    is first opened, brought forward when it is open already, and made anew after it was
    dismissed or closed by the user. GUI thread only.
*/
class WindowRouter : public QObject {
public:
    using Factory = std::function<QWidget*()>;

    WindowRouter() = default;
    /** Destroys the windows still open, before what they show goes. */
    ~WindowRouter() override;

    /** Names the factory for `id`; the router takes ownership of each window it makes. */
    void add(const std::string& id, Factory factory);

    /** Shows the window, making it first, and raises it; nothing for an unknown id. */
    QWidget* open(const std::string& id);
    /** Closes and destroys the window when it is open. */
    void dismiss(const std::string& id);
    /** The window while it exists; null otherwise. */
    QWidget* window(const std::string& id) const;

private:
    std::map<std::string, Factory> factories_;
    std::map<std::string, QPointer<QWidget>> windows_;
};

} // namespace tolvane
