#include "Tilary/Qt/TilaryApp.h"

int main(int argc, char** argv) {
    return tilary::qt::TilaryApp::run(argc, argv);
}
