// A stand-in Wayland compositor for the activation token's tests. It listens
// on the socket named by its first argument (in XDG_RUNTIME_DIR), offers
// xdg_activation_v1 and a wl_seat, and answers each token request with
// "token-1", "token-2"... For every commit it prints what the request
// carried: "commit serial=N seat=0|1 surface=0|1". Its options leave things
// out: "--no-activation", "--no-seat", and "--silent" (commits go
// unanswered; when the client gives up a request, it prints "unanswered
// after N round trips", the round trips it asked for since the commit). It
// prints "ready" once it listens, and runs until it is ended.
#include "xdg-activation-v1-server-protocol.h"

#include <wayland-server.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool gSilent = false;
int gTokens = 0;
// The round trips (wl_display.sync) asked for since the last commit.
int gRoundTrips = 0;

struct TokenRequest {
    std::uint32_t serial = 0;
    bool seat = false;
    bool surface = false;
};

void TokenSetSerial(wl_client*, wl_resource* resource, std::uint32_t serial, wl_resource* seat) {
    auto* request = static_cast<TokenRequest*>(wl_resource_get_user_data(resource));
    request->serial = serial;
    request->seat = seat != nullptr;
}

void TokenSetAppId(wl_client*, wl_resource*, const char*) {}

void TokenSetSurface(wl_client*, wl_resource* resource, wl_resource* surface) {
    static_cast<TokenRequest*>(wl_resource_get_user_data(resource))->surface = surface != nullptr;
}

void TokenCommit(wl_client*, wl_resource* resource) {
    const auto* request = static_cast<TokenRequest*>(wl_resource_get_user_data(resource));
    std::printf("commit serial=%u seat=%d surface=%d\n", request->serial, int(request->seat), int(request->surface));
    std::fflush(stdout);
    gRoundTrips = 0;
    if (gSilent) return;
    const std::string token = "token-" + std::to_string(++gTokens);
    xdg_activation_token_v1_send_done(resource, token.c_str());
}

void DestroyResource(wl_client*, wl_resource* resource) { wl_resource_destroy(resource); }

void TokenDestroy(wl_client*, wl_resource* resource) {
    if (gSilent) {
        std::printf("unanswered after %d round trips\n", gRoundTrips);
        std::fflush(stdout);
    }
    wl_resource_destroy(resource);
}

const struct xdg_activation_token_v1_interface kTokenImplementation{TokenSetSerial, TokenSetAppId, TokenSetSurface,
                                                             TokenCommit, TokenDestroy};

void CountRoundTrips(void*, wl_protocol_logger_type direction, const wl_protocol_logger_message* message) {
    if (direction == WL_PROTOCOL_LOGGER_REQUEST && std::strcmp(wl_resource_get_class(message->resource), "wl_display") == 0 &&
        std::strcmp(message->message->name, "sync") == 0)
        ++gRoundTrips;
}

void FreeToken(wl_resource* resource) { delete static_cast<TokenRequest*>(wl_resource_get_user_data(resource)); }

void GetActivationToken(wl_client* client, wl_resource* resource, std::uint32_t id) {
    wl_resource* token = wl_resource_create(client, &xdg_activation_token_v1_interface, wl_resource_get_version(resource), id);
    if (token == nullptr) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(token, &kTokenImplementation, new TokenRequest, FreeToken);
}

void Activate(wl_client*, wl_resource*, const char*, wl_resource*) {}

const struct xdg_activation_v1_interface kActivationImplementation{DestroyResource, GetActivationToken, Activate};

void BindActivation(wl_client* client, void*, std::uint32_t version, std::uint32_t id) {
    wl_resource* resource = wl_resource_create(client, &xdg_activation_v1_interface, int(version), id);
    if (resource != nullptr) wl_resource_set_implementation(resource, &kActivationImplementation, nullptr, nullptr);
}

// A seat without devices: nothing asks it for any.
void GetDevice(wl_client* client, wl_resource* resource, std::uint32_t) {
    wl_resource_post_error(resource, WL_SEAT_ERROR_MISSING_CAPABILITY, "no devices");
    (void)client;
}

const struct wl_seat_interface kSeatImplementation{GetDevice, GetDevice, GetDevice, DestroyResource};

void BindSeat(wl_client* client, void*, std::uint32_t version, std::uint32_t id) {
    wl_resource* resource = wl_resource_create(client, &wl_seat_interface, int(version), id);
    if (resource != nullptr) wl_resource_set_implementation(resource, &kSeatImplementation, nullptr, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: fake_activation_compositor SOCKET [--no-activation] [--no-seat] [--silent]\n");
        return 2;
    }
    bool activation = true;
    bool seat = true;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-activation") == 0) activation = false;
        if (std::strcmp(argv[i], "--no-seat") == 0) seat = false;
        if (std::strcmp(argv[i], "--silent") == 0) gSilent = true;
    }
    wl_display* display = wl_display_create();
    if (display == nullptr || wl_display_add_socket(display, argv[1]) != 0) {
        std::fprintf(stderr, "fake_activation_compositor: can't listen on %s\n", argv[1]);
        return 1;
    }
    wl_display_add_protocol_logger(display, CountRoundTrips, nullptr);
    if (activation) wl_global_create(display, &xdg_activation_v1_interface, 1, nullptr, BindActivation);
    if (seat) wl_global_create(display, &wl_seat_interface, 7, nullptr, BindSeat);
    std::printf("ready\n");
    std::fflush(stdout);
    wl_display_run(display);
    wl_display_destroy(display);
    return 0;
}
