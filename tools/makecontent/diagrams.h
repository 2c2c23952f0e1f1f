#pragma once
// The bundled content's pictures, each drawn together with its legends.

#include "picture.h"

#include <QVector>

Picture drawWaterCycle();
Picture drawEvaporation();
Picture drawCloudFormation();
Picture drawCloudTypes();
Picture drawRaindrop();
Picture drawRiverAnatomy();
Picture drawDrainageBasin();
Picture drawRiverDelta();
Picture drawWaterfall();
Picture drawHydroPlant();
Picture drawGroundwater();

// All of them, in no particular order.
QVector<Picture> drawAllPictures();
