/*
 * Supplies one shared do-nothing extension, built on the first call.
 */
#include "ExtensaoEstacao.h"

namespace norva {

TExtensaoEstacao& extensaoVazia()
{
    static TExtensaoEstacao vazia;
    return vazia;
}

} // namespace norva
