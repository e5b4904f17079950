// Linked into the targets whose inputs differ a hundredfold in cost: libFuzzer gives an input less of its
// time the slower it runs than the others (up to ten times less), so that the few slow ones do not take
// most of a run. A flag given on the command line still wins, as it comes later.
#ifdef KESTAL_LIBFUZZER
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static char weighByTime[] = "-entropic_scale_per_exec_time=1";
    static std::vector<char*> arguments;
    arguments.assign(*argv, *argv + *argc);
    arguments.insert(arguments.begin() + (arguments.empty() ? 0 : 1), weighByTime);
    arguments.push_back(nullptr);
    *argc = static_cast<int>(arguments.size() - 1);
    *argv = arguments.data();
    return 0;
}
#endif
