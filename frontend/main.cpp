// Program entry of orvek64 and orvek32.
#include "frontend/mainloop.h"

int main(int argc, char** argv) { return runEngine(argc, argv); }
