/*
 * Waits in one poll loop for signals and for callers, and forks a child process that holds the
 * conversation with each caller. The mailboxes lie in memory that is mapped as shared before the
 * first fork, so parent and children see the same ones. A child's place in Children is also the
 * index of its mailbox, and collecting the ended child frees both for the next caller.
 */
#include "listener.h"

#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "conversation.h"
#include "cpic/partner.h"

namespace {

constexpr size_t kMostConversations = 512;

/// The process that each mailbox belongs to; 0 for none.
using Children = std::array<pid_t, kMostConversations>;

void startConversation(const ServerContext& server, Children& children, int listener) {
    int caller = cpicNextCaller(listener);
    if (caller < 0) return;
    size_t place = std::find(children.begin(), children.end(), 0) - children.begin();
    // With all 512 places taken, the search ends at children.size() and the caller is closed
    // without a conversation.
    if (place < children.size()) {
        Mailbox& mailbox = server.mailboxes[place];
        // This comes before the fork, so that the child cannot find what the place's last user
        // left.
        mailbox.correlator = mailbox.interrupts = 0;
        pid_t parent = getpid();
        pid_t child = fork();
        if (child == 0) {
            close(listener);
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            // A parent that died before prctl sends no signal any more, but then getppid has
            // changed.
            if (getppid() == parent) converse(server, mailbox, caller);
            _exit(0);
        }
        // A failed fork gives -1, which is stored as 0 and leaves the place free.
        children[place] = std::max(child, 0);
    }
    close(caller);
}

/// Collects the children that have ended. Returns false when the signal asks the server to stop.
bool takeSignal(int signals, Children& children) {
    signalfd_siginfo signal{};
    if (read(signals, &signal, sizeof signal) < 0) return false;
    // Several SIGCHLD can merge into one, so each signal collects every child that has ended by
    // now.
    for (pid_t ended = 0; (ended = waitpid(-1, nullptr, WNOHANG)) > 0;) {
        std::replace(children.begin(), children.end(), ended, 0);
    }
    return signal.ssi_signo == SIGCHLD;
}

}  // namespace

bool listenAndServe(const std::string& directory, const std::string& luName) {
    sigset_t handled;
    sigemptyset(&handled);
    for (int number : {SIGTERM, SIGINT, SIGHUP, SIGCHLD}) sigaddset(&handled, number);
    sigprocmask(SIG_BLOCK, &handled, nullptr);
    int signals = signalfd(-1, &handled, 0);
    void* shared = mmap(nullptr, kMostConversations * sizeof(Mailbox), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (signals < 0 || shared == MAP_FAILED) return false;
    int listener = cpicListen(luName.c_str());
    if (listener < 0) return false;
    puts("ready");
    fflush(stdout);

    ServerContext server{directory, luName, {static_cast<Mailbox*>(shared), kMostConversations}};
    Children children{};
    for (;;) {
        pollfd events[] = {{signals, POLLIN, 0}, {listener, POLLIN, 0}};
        poll(events, std::size(events), -1);
        if (events[0].revents != 0 && !takeSignal(signals, children)) break;
        if (events[1].revents != 0) startConversation(server, children, listener);
    }

    cpicStopListening(listener, luName.c_str());
    // The engine's log keeps what was committed and drops the rest.
    for (pid_t child : children) {
        if (child != 0 && kill(child, SIGKILL) == 0) waitpid(child, nullptr, 0);
    }
    return true;
}
