// Preloaded into texture-demo by its memory check: dlclose leaves every
// library loaded. The GL driver is otherwise unloaded when the program ends,
// before the leak check runs, and the memory it keeps until exit would be
// reported with no module to name, indistinguishable from a leak of ours.
// Kept loaded, it is named, and its file of suppressions can match it.

extern "C" int dlclose(void* /*handle*/) { return 0; }
