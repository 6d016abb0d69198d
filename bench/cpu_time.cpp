// Runs a program and prints the CPU time it took, for the frame-time scripts
// (bench/frame_cpu.sh): a loaded machine disturbs CPU time far less than
// wall time.
//
//   cpu_time COMMAND [ARGS...]
//
// Prints one line, in nanoseconds: the CPU time of the program's first
// thread (the game's main thread, which draws and runs the game), that of
// all its threads together, and the wall time. The program's output goes
// where this program's goes; its exit status is this program's.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

uint64_t nowNs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_nsec);
}

// The CPU time of the first thread of the exited but not yet reaped process
// pid: the first field of its schedstat. 0 where it cannot be read.
uint64_t mainThreadNs(pid_t pid)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/schedstat";
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f)
        return 0;
    unsigned long long ns = 0;
    if (std::fscanf(f, "%llu", &ns) != 1)
        ns = 0;
    std::fclose(f);
    return ns;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s COMMAND [ARGS...]\n", argv[0]);
        return 2;
    }
    const uint64_t t0 = nowNs();
    const pid_t pid = fork();
    if (pid < 0)
    {
        std::perror("fork");
        return 2;
    }
    if (pid == 0)
    {
        execvp(argv[1], argv + 1);
        std::perror(argv[1]);
        _exit(127);
    }
    // Waited for without reaping, so that its threads' times can still be
    // read; then reaped with every thread's time added up.
    siginfo_t info;
    while (waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) != 0)
        if (errno != EINTR)
        {
            std::perror("waitid");
            return 2;
        }
    const uint64_t wall = nowNs() - t0;
    const uint64_t main = mainThreadNs(pid);
    int status = 0;
    rusage use;
    while (wait4(pid, &status, 0, &use) < 0)
        if (errno != EINTR)
        {
            std::perror("wait4");
            return 2;
        }
    const auto ns = [](const timeval& t) { return uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_usec) * 1000u; };
    std::printf("%llu %llu %llu\n", (unsigned long long)main, (unsigned long long)(ns(use.ru_utime) + ns(use.ru_stime)),
                (unsigned long long)wall);
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
