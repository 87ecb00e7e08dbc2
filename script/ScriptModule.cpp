// What libvelk looks up when it opens this library (appengine/model/ScriptModule.cpp);
// loading it has already installed the engine factories.
extern "C" __attribute__((visibility("default"))) int velk_script_module()
{
    return 1;
}
