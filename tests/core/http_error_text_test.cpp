/*
 * Checks that http_error_text turns an HttpResponse into one fixed sentence per language. Failed
 * requests are told apart by their HttpFailure kind, and completed requests by the class of their
 * status code. None of the expected sentences contains the backend's raw error text.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/ports/http_error_text.h"

namespace tovrin {
namespace {

// The same raw error text goes with every kind, so the expected sentence can come only from the
// kind.
HttpResponse failed(HttpFailure failure) {
    HttpResponse r;
    r.failure = failure;
    r.error = "Could not resolve host: example.invalid";
    return r;
}

// Completed with no failure set: the status alone chooses the sentence.
HttpResponse answered(int status) {
    HttpResponse r;
    r.completed = true;
    r.status = status;
    return r;
}

TEST(HttpErrorText, EachFailureAndStatusClassHasItsSentenceInBothLanguages) {
    struct Case {
        HttpResponse response;
        const char* fr;
        const char* en;
    };
    // The status cases probe the edges of each class: 404 and 499 both read as refused, 500 and
    // 503 as failing, while 302 below the range and 600 past 5xx read as unexpected, and each
    // sentence ends with the number.
    const Case cases[] = {
        {failed(HttpFailure::name), "serveur introuvable (le nom n'a pas pu être résolu ; vérifiez la connexion ou le DNS)",
         "server not found (its name could not be resolved; check the connection or DNS)"},
        {failed(HttpFailure::connect), "connexion au serveur impossible (refusée ou injoignable)",
         "could not connect to the server (refused or unreachable)"},
        {failed(HttpFailure::timeout), "le serveur n'a pas répondu à temps", "the server did not answer in time"},
        {failed(HttpFailure::secure_channel),
         "connexion sécurisée refusée (certificat du serveur non valide ou échange TLS en échec)",
         "secure connection refused (invalid server certificate or failed TLS exchange)"},
        {failed(HttpFailure::redirects), "trop de redirections ou redirection refusée",
         "too many redirects or a redirect refused"},
        {failed(HttpFailure::connection_lost), "la connexion a été coupée avant la fin de la réponse",
         "the connection was cut before the answer ended"},
        {failed(HttpFailure::too_large), "réponse trop volumineuse", "answer too large"},
        {failed(HttpFailure::refused_address), "adresse refusée (seules les adresses https sont suivies)",
         "address refused (only https addresses are followed)"},
        // A backend that gave no kind still never shows its own English.
        {failed(HttpFailure::none), "la requête web a échoué", "the web request failed"},
        {failed(HttpFailure::other), "la requête web a échoué", "the web request failed"},
        {answered(404), "le serveur a refusé la demande (HTTP 404)", "the server refused the request (HTTP 404)"},
        {answered(499), "le serveur a refusé la demande (HTTP 499)", "the server refused the request (HTTP 499)"},
        {answered(500), "le serveur est en erreur (HTTP 500)", "the server is failing (HTTP 500)"},
        {answered(503), "le serveur est en erreur (HTTP 503)", "the server is failing (HTTP 503)"},
        {answered(302), "réponse inattendue du serveur (HTTP 302)", "unexpected answer from the server (HTTP 302)"},
        {answered(600), "réponse inattendue du serveur (HTTP 600)", "unexpected answer from the server (HTTP 600)"},
    };
    // Each response is checked in French and in English.
    for (const Case& c : cases) {
        EXPECT_EQ(http_error_text(Language::fr, c.response), c.fr);
        EXPECT_EQ(http_error_text(Language::en, c.response), c.en);
    }
}

}  // namespace
}  // namespace tovrin
