// qvcmd: the command processor that runs the archive step's batch file.
#include "qvcmd/qvcmd.h"

int main(int argc, char** argv) { return quorvane::QvcmdMain(argc, argv); }
