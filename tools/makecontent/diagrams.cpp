/*
 * Gathers the eleven pictures declared in diagrams.h into one vector, calling each drawing
 * function once.
 */
#include "diagrams.h"

QVector<Picture> drawAllPictures()
{
    return {drawWaterCycle(), drawEvaporation(), drawCloudFormation(), drawCloudTypes(), drawRaindrop(),
            drawRiverAnatomy(), drawDrainageBasin(), drawRiverDelta(), drawWaterfall(), drawHydroPlant(),
            drawGroundwater()};
}
