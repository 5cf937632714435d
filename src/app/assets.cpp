#include "app/assets.h"

#include "platform/kit.h"

int circleGImage = -1;
int circleGSImage = -1;
int circleG2Image = -1;

void LoadGlowImages() {
    circleGImage = KitLoadImage("media\\circle_g.bmp", 0);
    circleGSImage = KitLoadImage("media\\circle_g_s.bmp", 0);
    circleG2Image = KitLoadImage("media\\circle_g2.bmp", 0);
}
