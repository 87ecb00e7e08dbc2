// libsndfile and libsmf (with GLib) are opened when a command first reads or
// writes an audio or MIDI file, not when velk-host starts: their codecs are
// a good part of a start-up that --help and info do not need. The functions
// the tool calls are defined here under their own names and forward to the
// library, opened by its SONAME on the first call.

#include "CommandLine.h"

#include <glib.h>
#include <sndfile.h>
#include <smf.h>

#include <dlfcn.h>

#include <mutex>
#include <string>

namespace {

struct CLibrary
{
    explicit CLibrary(const char* name) : soname(name) {}
    const char* soname;
    void* handle = nullptr;
    std::string error;
    std::once_flag once;
};

CLibrary g_sndfile(VELK_SNDFILE_SONAME);
CLibrary g_smf(VELK_SMF_SONAME);
CLibrary g_glib(VELK_GLIB_SONAME);

template <class Function>
Function Resolve(CLibrary& library, const char* name)
{
    std::call_once(library.once, [&library] {
        library.handle = dlopen(library.soname, RTLD_NOW | RTLD_LOCAL);
        if (!library.handle) {
            const char* error = dlerror();
            library.error = error ? error : library.soname;
        }
    });
    void* symbol = library.handle ? dlsym(library.handle, name) : nullptr;
    if (!symbol)
        throw VelkHost::CFailure(std::string("cannot use ") + library.soname + " (" + name + "): " +
                                 (library.handle ? "symbol missing" : library.error));
    return reinterpret_cast<Function>(symbol);
}

// One forwarding function per call the tool makes.
#define VELK_FORWARD(library, name)                                                                              \
    static const auto function = Resolve<decltype(&::name)>(library, #name);                                     \
    return function

} // namespace

extern "C" {

SNDFILE* sf_open(const char* path, int mode, SF_INFO* info) { VELK_FORWARD(g_sndfile, sf_open)(path, mode, info); }
SNDFILE* sf_open_fd(int fd, int mode, SF_INFO* info, int closeDescriptor)
{
    VELK_FORWARD(g_sndfile, sf_open_fd)(fd, mode, info, closeDescriptor);
}
SNDFILE* sf_open_virtual(SF_VIRTUAL_IO* io, int mode, SF_INFO* info, void* user)
{
    VELK_FORWARD(g_sndfile, sf_open_virtual)(io, mode, info, user);
}
int sf_close(SNDFILE* file) { VELK_FORWARD(g_sndfile, sf_close)(file); }
int sf_command(SNDFILE* file, int command, void* data, int size)
{
    VELK_FORWARD(g_sndfile, sf_command)(file, command, data, size);
}
int sf_error(SNDFILE* file) { VELK_FORWARD(g_sndfile, sf_error)(file); }
const char* sf_error_number(int number) { VELK_FORWARD(g_sndfile, sf_error_number)(number); }
const char* sf_strerror(SNDFILE* file) { VELK_FORWARD(g_sndfile, sf_strerror)(file); }
sf_count_t sf_readf_float(SNDFILE* file, float* frames, sf_count_t count)
{
    VELK_FORWARD(g_sndfile, sf_readf_float)(file, frames, count);
}
sf_count_t sf_readf_int(SNDFILE* file, int* frames, sf_count_t count)
{
    VELK_FORWARD(g_sndfile, sf_readf_int)(file, frames, count);
}
sf_count_t sf_read_raw(SNDFILE* file, void* data, sf_count_t bytes)
{
    VELK_FORWARD(g_sndfile, sf_read_raw)(file, data, bytes);
}
sf_count_t sf_writef_float(SNDFILE* file, const float* frames, sf_count_t count)
{
    VELK_FORWARD(g_sndfile, sf_writef_float)(file, frames, count);
}

smf_t* smf_load_from_memory(const void* buffer, const int length) { VELK_FORWARD(g_smf, smf_load_from_memory)(buffer, length); }
void smf_delete(smf_t* smf) { VELK_FORWARD(g_smf, smf_delete)(smf); }
void smf_event_delete(smf_event_t* event) { VELK_FORWARD(g_smf, smf_event_delete)(event); }
int smf_event_is_metadata(const smf_event_t* event) { VELK_FORWARD(g_smf, smf_event_is_metadata)(event); }

guint g_log_set_handler(const gchar* domain, GLogLevelFlags levels, GLogFunc handler, gpointer data)
{
    VELK_FORWARD(g_glib, g_log_set_handler)(domain, levels, handler, data);
}
void g_log_remove_handler(const gchar* domain, guint id) { VELK_FORWARD(g_glib, g_log_remove_handler)(domain, id); }
void g_ptr_array_set_size(GPtrArray* array, gint length) { VELK_FORWARD(g_glib, g_ptr_array_set_size)(array, length); }

} // extern "C"
