#pragma once
// A content picture as the generator builds it: the drawn image and the
// legends that label it, both in the picture's own pixel coordinates, so the
// legend file can never drift from what the picture shows.

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

struct Legend {
    QString text;            // "|" separates lines, as the legend file writes it
    QString linkTo;          // picture name opened by a click, or empty
    QPoint center;
    QVector<QPoint> lines;   // end points of the leader lines
};

struct Picture {
    QString name;            // base file name as stored on disk
    QString title;
    QImage image;
    QVector<Legend> legends;

    Picture(QString pictureName, QString pictureTitle, QSize size);

    // Leader lines end exactly where the drawing code put the labelled part.
    void label(const QString& text, QPointF center, std::initializer_list<QPointF> targets,
               const QString& linkTo = QString());
};

// Problems that make a picture unusable by the program (limits of the legend
// record, coordinates outside the picture, unknown link targets); empty when fine.
QStringList checkPicture(const Picture& picture, const QStringList& allNames);

// Legend boxes that overlap each other or leave the picture, measured the way
// the viewer lays them out at the picture's own size; advisory only.
QStringList layoutWarnings(const Picture& picture);

// The legend file: BaseRes, Titulo and one "{ ... }" block per legend,
// Windows-1252 with CR LF after every line.
QByteArray legendFileBytes(const Picture& picture);

// The 120x90 gallery thumbnail: the whole picture fitted and centred on white.
QImage thumbnailOf(const QImage& image);

// The picture with its legends drawn in as the viewer draws them at the
// reference size; for checking the placement by eye.
QImage previewWithLegends(const Picture& picture);
