// The module's whole interface to the host: three C functions. Everything else is hidden.
// No C++ exception leaves them: a host written in another language could not catch it.
// What one of them fails with goes to the module's error handler (the error window once
// the session is adopted, the log before that or when the window itself fails).

#include "ExtensaoCorrecoes.h"
#include "FabricaEstacao.h"
#include "Guarda.h"
#include "Module.h"
#include "TF_ImpressaoEtiquetasLogin.h"

#include <cstdio>

#define NORVA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

template <typename F> void naFronteira(F&& fn) noexcept
{
    try {
        fn();
    } catch (...) {
        try {
            norva::trataExcecaoCorrente(nullptr);
        } catch (...) {
            std::fputs("norva: falha ao tratar uma exceção\n", stderr);
        }
    }
}

// Library load.
struct Carga
{
    Carga()
    {
        naFronteira([] {
            norva::Modulo& modulo = norva::Modulo::instance();
            modulo.loginWindowFactory = [] { return new norva::TF_ImpressaoEtiquetasLogin(); };
            norva::setFabricaEstacao(norva::CriaF_ImpressaoEtiquetasCorrecoes);
            modulo.load();
        });
    }
};
const Carga carga;

} // namespace

NORVA_EXPORT void DBSync(void* /*aplicacao*/, void* handle, void* /*reservado*/)
{
    naFronteira([handle] { norva::Modulo::instance().DBSync(static_cast<PGconn*>(handle)); });
}

NORVA_EXPORT void Ex_F_ImpressaoEtiquetasLogin(void* /*aplicacao*/, bool modal)
{
    naFronteira([modal] { norva::Modulo::instance().Ex_F_ImpressaoEtiquetasLogin(modal); });
}

NORVA_EXPORT void LibExit()
{
    naFronteira([] { norva::Modulo::instance().LibExit(); });
}
