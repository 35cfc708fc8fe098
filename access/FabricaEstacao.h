#pragma once

#include <functional>

class QDialog;
class QWidget;

namespace norva {

class TSessaoEstacao;

// Makes the station window the login opens once the user is cleared, owned by the login
// window and reading the session. Until the station window exists, a stand-in captioned
// "Saída da Produção" opens in its place.
using TFabricaEstacao = std::function<QDialog*(TSessaoEstacao& sessao, QWidget* dono)>;

// Returns the previous factory; an empty one restores the default.
TFabricaEstacao setFabricaEstacao(TFabricaEstacao fabrica);
QDialog* CriaEstacao(TSessaoEstacao& sessao, QWidget* dono);

} // namespace norva
