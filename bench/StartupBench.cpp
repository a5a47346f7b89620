// Filled in with the store: times opening a fresh store, creating the schema and seeding the demo.

#include "Subcommands.h"

int runStartup(const QStringList&) {
    return 2;
}
