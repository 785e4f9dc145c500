// A library that the unloadable stand-in needs and that is put where no
// search finds it: loading that stand-in fails.
extern "C" int corvane_standin_dependency_marker() { return 1; }
