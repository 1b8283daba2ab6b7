// The place the program waits at, kept for the backends (platform/place.h).
#include "platform/place.h"

namespace pc {

namespace {
Place current = Place::none;
const char* currentkeys = "";
int currentarg = 0;
}  // namespace

void setplace(Place place, const char* keys, int arg) {
    current = place;
    currentkeys = keys ? keys : "";
    currentarg = arg;
}

Place placenow() { return current; }
const char* placekeys() { return currentkeys; }
int placearg() { return currentarg; }

}  // namespace pc
