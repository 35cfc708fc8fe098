/*
 * Turns one list of window controls into an enum, a constant table and lookups in both directions.
 * Each list is a macro that applies another macro, X, to its entries, so the same entries can
 * expand once into enumerators and once into table rows. Both expansions take the .ui controls
 * first and the code-built ones after them, which makes an enumerator's value the index of its
 * row. nomeControle depends on that match, while controleDeNome searches the rows by name. A new
 * control therefore needs one new entry in a list and nothing else here.
 */
#pragma once

#include <QLatin1StringView>
#include <QString>
#include <optional>

namespace norva {

// The station window's controls the routines act on, in the window's order: object name and
// widget class in the window's .ui file. Listed once here, so that a control that is not
// listed cannot be named.
#define NORVA_CONTROLES_ESTACAO(X)                                                                 \
    X(Label15, "QLabel")                                                                           \
    X(DBLookupComboBox2, "QComboBox")                                                              \
    X(cmbPrioridadeOP, "QComboBox")                                                                \
    X(lblUsuario, "QLabel")                                                                        \
    X(pnlParar, "QFrame")                                                                          \
    X(b_parar, "QPushButton")                                                                      \
    X(pnlProcesso, "QFrame")                                                                       \
    X(cmbProcessoDetalhe, "QComboBox")                                                             \
    X(cmbItens, "QComboBox")                                                                       \
    X(cmbClassificar, "QComboBox")                                                                 \
    X(pnlProdutosProcessos, "QGroupBox")                                                           \
    X(Edit2, "QLineEdit")                                                                          \
    X(SpeedButton1, "QToolButton")                                                                 \
    X(btnProduto, "QPushButton")                                                                   \
    X(Label5, "QLabel")                                                                            \
    X(AdrockSpinEdit1, "QSpinBox")                                                                 \
    X(Checkbox_Data, "QCheckBox")                                                                  \
    X(AdrockDateTimeEdit1, "QDateEdit")                                                            \
    X(cbDataFixa, "QCheckBox")                                                                     \
    X(lblFixar, "QLabel")                                                                          \
    X(pnlDataAbate, "QFrame")                                                                      \
    X(cxDataAbateRep, "QDateEdit")                                                                 \
    X(edtEtiqueta, "QLineEdit")                                                                    \
    X(btnLerPreEtiqueta, "QPushButton")                                                            \
    X(PnlPesos, "QFrame")                                                                          \
    X(lblBalanca, "QLabel")                                                                        \
    X(cmbBalanca, "QComboBox")                                                                     \
    X(b_Liga, "norva::TLampada")                                                                   \
    X(StatusBalanca, "norva::TLampada")                                                            \
    X(lblPesoBruto, "QLabel")                                                                      \
    X(ndtPesoPadrao, "norva::TNumEdit")                                                            \
    X(lblTara, "QLabel")                                                                           \
    X(lblPesoLiq, "QLabel")                                                                        \
    X(lblConfirmaPesagem, "QLabel")                                                                \
    X(LedConfirma, "norva::TLampada")                                                              \
    X(BitBtn3, "QPushButton")                                                                      \
    X(CheckBox1, "QCheckBox")                                                                      \
    X(CheckBox2, "QCheckBox")                                                                      \
    X(CheckBox5, "QCheckBox")                                                                      \
    X(cbPesoPadraoVariavel, "QCheckBox")                                                           \
    X(Label22, "QLabel")                                                                           \
    X(Label16, "QLabel")                                                                           \
    X(B_Lote, "QPushButton")                                                                       \
    X(pnlLoteAbate, "QFrame")                                                                      \
    X(dbeNumeroLote, "QLineEdit")                                                                  \
    X(dbeQuantidadePecas, "QLineEdit")                                                             \
    X(b_confirmaLote, "QPushButton")                                                               \
    X(pnlResumoLote, "QFrame")                                                                     \
    X(GroupBox2, "QGroupBox")                                                                      \
    X(DBText1, "QLabel")                                                                           \
    X(DBText6, "QLabel")                                                                           \
    X(DBText2, "QLabel")                                                                           \
    X(DBText3, "QLabel")                                                                           \
    X(lblCarretilha, "QLabel")                                                                     \
    X(lblGancheira, "QLabel")                                                                      \
    X(pnlTaraRecipienteIndustrial, "QFrame")                                                       \
    X(cmbRecipienteIndustrial, "QComboBox")                                                        \
    X(lblTaraRecipiente, "QLabel")                                                                 \
    X(edtVaras, "norva::TNumEdit")                                                                 \
    X(lblTaraVara, "QLabel")                                                                       \
    X(B_Tara, "QPushButton")                                                                       \
    X(pnlPallet, "QGroupBox")                                                                      \
    X(b_pallet, "QPushButton")                                                                     \
    X(b_reabrirpallet, "QPushButton")                                                              \
    X(ctrlProdutos, "QListView")                                                                   \
    X(DBCtrlGrid3, "QTableView")                                                                   \
    X(B_Producao, "QPushButton")                                                                   \
    X(B_UltimaEtiqueta, "QPushButton")                                                             \
    X(btnEtiquetasPendentes, "QPushButton")                                                        \
    X(B_SegundaVia, "QPushButton")                                                                 \
    X(B_Estorno, "QPushButton")                                                                    \
    X(b_EstornaUltimaEtiqueta, "QPushButton")                                                      \
    X(B_SaldoProducao, "QPushButton")                                                              \
    X(btnCarregarGRF, "QPushButton")

// Controls the window builds in code (the hidden tare window's edit).
#define NORVA_CONTROLES_CODIGO(X) X(NumEdit2, "norva::TNumEdit")

// The values count from 0 in list order: Label15 is 0, DBLookupComboBox2 is 1. Giving an
// enumerator a value of its own would break the match with the table, and moving an entry changes
// the numbers, so they should not be stored outside the program.
enum class TControle
{
// The enum needs just the name and drops the class. The helper is undefined right after use,
// because the table below defines it again with another expansion.
#define NORVA_CONTROLE(nome, classe) nome,
    // No comma stands between the two lists, since each entry already brings its own. NumEdit2,
    // from the second list, gets the last value.
    NORVA_CONTROLES_ESTACAO(NORVA_CONTROLE) NORVA_CONTROLES_CODIGO(NORVA_CONTROLE)
#undef NORVA_CONTROLE
};

// One row of the table. The two views point at string literals, which live as long as the program,
// so a row owns nothing and can be copied freely.
struct TDefinicaoControle
{
    // Equal to the row's own index in the table. A search by name returns this field.
    TControle controle;
    // Made from the enumerator's spelling by the preprocessor, so the identifier in the list must
    // match the widget's object name letter by letter, capitals included.
    QLatin1StringView nome;
    // Plain text with the namespace where there is one, such as "norva::TLampada". The compiler
    // does not compare it with a real type, so a misspelt class still builds.
    QLatin1StringView classe;
    // Listed in the window's .ui file.
    bool noArquivoUi;
};

// The order of the two expansions must stay the same as in the enum. Edit2 is the twelfth entry,
// so its value is 11 and row 11 reads Edit2, "Edit2", "QLineEdit", true; rows from the second list
// end in false.
inline constexpr TDefinicaoControle controlesEstacao[] = {
#define NORVA_CONTROLE(nome, classe)                                                               \
    {TControle::nome, QLatin1StringView(#nome), QLatin1StringView(classe), true},
    NORVA_CONTROLES_ESTACAO(NORVA_CONTROLE)
#undef NORVA_CONTROLE
#define NORVA_CONTROLE(nome, classe)                                                               \
    {TControle::nome, QLatin1StringView(#nome), QLatin1StringView(classe), false},
        NORVA_CONTROLES_CODIGO(NORVA_CONTROLE)
#undef NORVA_CONTROLE
};

// The object name of a control in the window.
inline QString nomeControle(TControle c)
{
    // Indexes the table directly and checks no range, so the argument must be a listed enumerator
    // and not a number cast to the type. For pnlParar the index is 4 and the result is "pnlParar",
    // returned as a new QString.
    return controlesEstacao[static_cast<int>(c)].nome;
}

// The control of that object name, if the routines name it.
inline std::optional<TControle> controleDeNome(QStringView nome)
{
    // Compares row by row, and capitals count: "Edit2" is found, "edit2" is not. The first match
    // is the sole one, because a name listed twice would not compile as an enumerator.
    for (const TDefinicaoControle& d : controlesEstacao)
        if (d.nome == nome)
            return d.controle;
    // An unknown or empty name ends here. The empty optional is needed because value 0 is a real
    // control, Label15, and could not stand for "not found"; callers must test the result before
    // using it.
    return std::nullopt;
}

} // namespace norva
