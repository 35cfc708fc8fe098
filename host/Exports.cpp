// The module's whole interface to the host: three C functions. Everything else is hidden.

#include "Module.h"
#include "TF_ImpressaoEtiquetasLogin.h"

#define NORVA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Library load.
struct Carga
{
    Carga()
    {
        norva::Modulo& modulo = norva::Modulo::instance();
        modulo.loginWindowFactory = [] { return new norva::TF_ImpressaoEtiquetasLogin(); };
        modulo.load();
    }
};
const Carga carga;

} // namespace

NORVA_EXPORT void DBSync(void* /*aplicacao*/, void* handle, void* /*reservado*/)
{
    norva::Modulo::instance().DBSync(static_cast<PGconn*>(handle));
}

NORVA_EXPORT void Ex_F_ImpressaoEtiquetasLogin(void* /*aplicacao*/, bool modal)
{
    norva::Modulo::instance().Ex_F_ImpressaoEtiquetasLogin(modal);
}

NORVA_EXPORT void LibExit()
{
    norva::Modulo::instance().LibExit();
}
