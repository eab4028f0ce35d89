// A library preloaded into a FUSE daemon that asks for a mount of a block device ("fuseblk"):
// it asks for a plain FUSE mount instead, so that the daemon can serve a file system in an
// image file without a loop device. The daemon reads and writes the image itself either way.
#include <dlfcn.h>
#include <string>
#include <sys/mount.h>

extern "C" int mount(const char* quelle, const char* ziel, const char* art, unsigned long flags,
                     const void* daten) {
    using Mount = int (*)(const char*, const char*, const char*, unsigned long, const void*);
    static const auto echt = reinterpret_cast<Mount>(::dlsym(RTLD_NEXT, "mount"));
    if (art == nullptr || std::string(art) != "fuseblk" || daten == nullptr)
        return echt(quelle, ziel, art, flags, daten);
    // The block size is an option of block device mounts only.
    const std::string alt = static_cast<const char*>(daten);
    std::string optionen;
    for (std::size_t anfang = 0; anfang <= alt.size();) {
        std::size_t ende = alt.find(',', anfang);
        if (ende == std::string::npos)
            ende = alt.size();
        const std::string option = alt.substr(anfang, ende - anfang);
        if (!option.empty() && option.rfind("blksize=", 0) != 0)
            optionen += (optionen.empty() ? "" : ",") + option;
        anfang = ende + 1;
    }
    return echt(quelle, ziel, "fuse", flags, optionen.c_str());
}
