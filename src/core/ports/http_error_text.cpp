/*
 * Turns a failed web response into the short phrase users read, in French or English through pick.
 * http_error_text routes a response that got an answer to the status phrase and one that got none
 * to the failure phrase. Each phrase has no capital or final stop, so it can follow a caller's own
 * words.
 */
#include "core/ports/http_error_text.h"

namespace tovrin {

std::string http_failure_text(Language lang, HttpFailure failure) {
    switch (failure) {
        case HttpFailure::refused_address:
            return pick(lang, "adresse refusée (seules les adresses https sont suivies)",
                        "address refused (only https addresses are followed)");
        case HttpFailure::name:
            return pick(lang, "serveur introuvable (le nom n'a pas pu être résolu ; vérifiez la connexion ou le DNS)",
                        "server not found (its name could not be resolved; check the connection or DNS)");
        case HttpFailure::connect:
            return pick(lang, "connexion au serveur impossible (refusée ou injoignable)",
                        "could not connect to the server (refused or unreachable)");
        case HttpFailure::timeout:
            return pick(lang, "le serveur n'a pas répondu à temps", "the server did not answer in time");
        case HttpFailure::secure_channel:
            return pick(lang, "connexion sécurisée refusée (certificat du serveur non valide ou échange TLS en échec)",
                        "secure connection refused (invalid server certificate or failed TLS exchange)");
        case HttpFailure::redirects:
            return pick(lang, "trop de redirections ou redirection refusée", "too many redirects or a redirect refused");
        case HttpFailure::connection_lost:
            return pick(lang, "la connexion a été coupée avant la fin de la réponse",
                        "the connection was cut before the answer ended");
        case HttpFailure::too_large:
            return pick(lang, "réponse trop volumineuse", "answer too large");
        // A response with no failure kind set, and the catch-all kind, both fall through to the
        // general phrase after the switch.
        case HttpFailure::none:
        case HttpFailure::other:
            break;
    }
    return pick(lang, "la requête web a échoué", "the web request failed");
}

std::string http_status_text(Language lang, int status) {
    // The code is appended to whichever phrase is chosen: status 404 gives "the server refused the
    // request (HTTP 404)".
    const std::string code = " (HTTP " + std::to_string(status) + ")";
    if (status >= 400 && status < 500) return pick(lang, "le serveur a refusé la demande", "the server refused the request") + code;
    if (status >= 500 && status < 600) return pick(lang, "le serveur est en erreur", "the server is failing") + code;
    // Every status outside 400..599 lands here, including 1xx and 3xx, and a 2xx if this is ever
    // called for one.
    return pick(lang, "réponse inattendue du serveur", "unexpected answer from the server") + code;
}

std::string http_error_text(Language lang, const HttpResponse& response) {
    // completed wins over failure: once any answer arrived, its status is what gets explained,
    // whatever failure holds.
    if (response.completed) return http_status_text(lang, response.status);
    return http_failure_text(lang, response.failure);
}

}  // namespace tovrin
