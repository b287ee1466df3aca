/*
 * Starts the slideshow and returns albumMain's result as exit code.
 */
#include "templates/album/AlbumWindow.h"

int main(int argc, char** argv) { return album::albumMain(argc, argv); }
