#pragma once

#include <QAbstractButton>
#include <QImage>

#include <functional>

namespace tolvane {

/**
    A key-like button: it draws whatever content its host gives it and, while held down, the
    pressed look: the content 0.04 darker (an additive brightness shift) and 1 pixel lower, nothing
    else. The whole widget is the hit area. The start/stop key, the setup guide's rig tiles and the
    panel's keys are keys like this; give it a content function, or derive and override
    paintContent(). Accessibility and help texts are the host's, as for any button. GUI thread only.
*/
class KeyPress : public QAbstractButton {
public:
    /** Paints the content into a box of the widget's size, in device-independent pixels. */
    using Content = std::function<void(QPainter&, QSizeF)>;

    /** How far a press moves the content down, and the brightness it adds (negative: darker). */
    static constexpr double pressedOffset = 1;
    static constexpr double pressedBrightness = -0.04;

    /** `ringRadius`: the corners of the key's face, which its focus ring follows. */
    explicit KeyPress(QWidget* parent = nullptr, double ringRadius = 0);

    void setContent(Content content);

    /**
        Adds `shift` (-1 to 1) to the red, green and blue of every pixel of `image`, kept within
        0 and the pixel's opacity, which stays as it was; transparent pixels stay transparent.
        The image is made premultiplied ARGB32 first.
    */
    static void shiftBrightness(QImage& image, double shift);

protected:
    virtual void paintContent(QPainter& painter, QSizeF size);
    void paintEvent(QPaintEvent* event) override;

private:
    Content content_;
};

} // namespace tolvane
