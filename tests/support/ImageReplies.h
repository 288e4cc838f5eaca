#pragma once

#include "support/FakeStore.h"

#include <QBuffer>
#include <QImage>

namespace korvane::test {

/// The fake store's answer of an image server: the picture as PNG bytes.
inline FakeReply pngReply(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    FakeReply reply = FakeReply::withStatus(200, bytes.toStdString());
    reply.contentType = "image/png";
    return reply;
}

} // namespace korvane::test
