/* Times a window program's first paint on an X display: starts the command, and reports in
 * milliseconds from its start the first map of a top-level window, the first drawing on the
 * screen after it, and the last drawing before QUIET_MS of quiet (the first paint done).
 * Drawing is what the X server reports as damage to the root window and everything on it.
 * Then the command's process is killed and the screen left quiet again, so that runs
 * can follow one another.
 *
 * usage: paint_watch QUIET_MS TIMEOUT_MS COMMAND [ARG...]
 * prints: MAP_MS FIRST_DRAW_MS LAST_DRAW_MS CPU_MS SWITCHES DRAWINGS
 * where CPU_MS is the process's processor time (user and system) up to the kill, SWITCHES
 * its voluntary context switches, mostly waits for the Wine server and the X server, and
 * DRAWINGS the number of rectangles drawn on the screen up to the quiet (exit 1 when nothing
 * was drawn in time). */
#define _DEFAULT_SOURCE
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

/* Reads the display's events until quiet_ms pass without drawing after the first (or until
 * the deadline); map, first and last get the times of the map and of the drawings, from t0. */
static int watch(Display* display, int damage_event, double t0, double quiet_ms, double deadline, double* map,
                 double* first, double* last, long* drawings) {
    struct pollfd fd = {ConnectionNumber(display), POLLIN, 0};
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            const double t = now_ms() - t0;
            if (event.type == MapNotify && *map < 0) *map = t;
            if (event.type == damage_event + XDamageNotify && *map >= 0) {
                if (*first < 0) *first = t;
                *last = t;
                ++*drawings;
            }
        }
        const double t = now_ms();
        if (*last >= 0 && t - t0 - *last >= quiet_ms) return 0;
        if (t >= deadline) return 1;
        double wait = *last >= 0 ? *last + quiet_ms - (t - t0) : deadline - t;
        if (wait > deadline - t) wait = deadline - t;
        poll(&fd, 1, (int)wait + 1);
    }
}

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: paint_watch QUIET_MS TIMEOUT_MS COMMAND [ARG...]\n");
        return 2;
    }
    const double quiet = atof(argv[1]), timeout = atof(argv[2]);
    Display* display = XOpenDisplay(NULL);
    int damage_event = 0, damage_error = 0;
    if (!display || !XDamageQueryExtension(display, &damage_event, &damage_error)) {
        fprintf(stderr, "paint_watch: no display with the DAMAGE extension\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XDamageCreate(display, root, XDamageReportRawRectangles);
    XSync(display, True);  /* nothing from before the start */

    const double t0 = now_ms();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[3], argv + 3);
        _exit(127);
    }
    if (child < 0) return 2;
    double map = -1, first = -1, last = -1;
    long drawings = 0;
    const int late = watch(display, damage_event, t0, quiet, t0 + timeout, &map, &first, &last, &drawings);
    kill(child, SIGKILL);
    struct rusage usage;
    wait4(child, NULL, 0, &usage);
    const double cpu = (double)(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                       (double)(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    /* The window going away draws too: wait for the screen to be quiet again. */
    double m2 = 0, f2 = -1, l2 = -1;
    long d2 = 0;
    watch(display, damage_event, now_ms(), quiet, now_ms() + quiet, &m2, &f2, &l2, &d2);
    if (late) {
        fprintf(stderr, "paint_watch: nothing drawn within %.0f ms\n", timeout);
        return 1;
    }
    printf("%.1f %.1f %.1f %.1f %ld %ld\n", map, first, last, cpu, usage.ru_nvcsw, drawings);
    return 0;
}
