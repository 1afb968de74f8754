#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

namespace platform {

// Shows a JPEG picture at its natural size from the top-left corner, clipped to the
// widget. The picture is decoded the first time it is drawn and kept for the whole run.
class Picture final : public QWidget
{
    Q_OBJECT
public:
    explicit Picture(QString resourcePath, QWidget *parent = nullptr);

    // How many times any picture was decoded in this run.
    static int decodeCount();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_resourcePath;
};

} // namespace platform
