/* The floor for kerno-lum convert of many projects: per project only the system calls that
 * a safe replacement of its script needs, and no conversion at all. It reads the project
 * file, creates a temporary file beside it exclusively (O_CREAT | O_EXCL), writes the bytes
 * read into it, syncs it (fdatasync), renames it over PROJECT with ".xml" for ".lum", and
 * prints that path; after the last project, each folder that received a file is synced
 * (fsync) once, as kerno-lum syncs its folders. JOBS threads take the projects in turn, as
 * kerno-lum --jobs does.
 *   --no-sync  no fdatasync and no folder fsync (kerno-lum --no-sync)
 *   --syncfs   no fdatasync and no folder fsync, one syncfs of the first project's file
 *              system at the end instead (a batching that also flushes every other
 *              writer's data on that file system, and leaves no order between a file's
 *              data and its rename)
 *   --unnamed  the temporary file made without a name (O_TMPFILE in the target's folder)
 *              and linked to its temporary name through /proc/self/fd only once written,
 *              so that no kill can leave it behind, as kerno-lum makes it
 *   --bytes N  each script N bytes long (the bytes read, repeated or cut), as long as the
 *              script kerno-lum writes for the project, so that the file system stores,
 *              writes back and frees as many blocks per file
 * usage: floor_convert [--no-sync | --syncfs] [--unnamed] [--bytes N] [--jobs N] PROJECT.lum...
 * Exit 0 when every project was done, 1 otherwise. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum sync_mode { SYNC_EACH, SYNC_NONE, SYNC_FS };

struct batch {
    char **projects;
    size_t count;
    enum sync_mode mode;
    long pid; /* in the temporary names */
    int unnamed;
    size_t script_size; /* bytes written per script; 0: as many as were read */
    atomic_size_t next;
    atomic_int failed;
    char **targets; /* each project's written path, or NULL */
};

/* The bytes of path, in a buffer the caller frees; NULL on failure. */
static char *read_project(const char *path, size_t *size) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return NULL;
    size_t used = 0, room = 65536;
    char *bytes = malloc(room);
    for (ssize_t n; bytes; used += (size_t)n) {
        if (used == room) {
            char *more = realloc(bytes, room *= 2);
            if (!more) free(bytes);
            bytes = more;
            if (!bytes) break;
        }
        n = read(fd, bytes + used, room - used);
        if (n < 0) {
            free(bytes);
            bytes = NULL;
        }
        if (n <= 0) break;
    }
    close(fd);
    *size = used;
    return bytes;
}

static int write_all(int fd, const char *bytes, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0) return -1;
        bytes += n;
        size -= (size_t)n;
    }
    return 0;
}

/* One project: read, exclusive create, write, fdatasync, rename. The target path, or NULL. */
static char *convert_one(const char *project, size_t index, const struct batch *b) {
    size_t size = 0;
    char *bytes = read_project(project, &size);
    if (!bytes) return NULL;
    if (b->script_size > 0 && size > 0) {
        char *script = malloc(b->script_size);
        for (size_t at = 0; script && at < b->script_size; at += size)
            memcpy(script + at, bytes, b->script_size - at < size ? b->script_size - at : size);
        free(bytes);
        if (!script) return NULL;
        bytes = script;
        size = b->script_size;
    }
    const size_t length = strlen(project);
    char *target = malloc(length + 5), *temp = malloc(length + 48);
    int done = 0;
    if (target && temp) {
        memcpy(target, project, length + 1);
        if (length >= 4 && strcmp(project + length - 4, ".lum") == 0) target[length - 4] = '\0';
        strcat(target, ".xml");
        const char *slash = strrchr(target, '/');
        const int folder = slash ? (int)(slash - target + 1) : 0;
        snprintf(temp, length + 48, "%.*s.floor-%ld-%zu", folder, target, b->pid, index);
        int fd;
        if (b->unnamed) {
            char folder_path[4096];
            snprintf(folder_path, sizeof folder_path, "%.*s", folder ? folder : 1, folder ? target : ".");
            fd = open(folder_path, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        } else {
            fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        }
        if (fd >= 0) {
            done = write_all(fd, bytes, size) == 0 && (b->mode != SYNC_EACH || fdatasync(fd) == 0);
            if (b->unnamed) {
                char proc[40];
                snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
                done = done && linkat(AT_FDCWD, proc, AT_FDCWD, temp, AT_SYMLINK_FOLLOW) == 0;
            }
            done = close(fd) == 0 && done && rename(temp, target) == 0;
            if (!done) unlink(temp);
        }
    }
    free(bytes);
    free(temp);
    if (!done) {
        free(target);
        return NULL;
    }
    return target;
}

static void *work(void *arg) {
    struct batch *b = arg;
    for (size_t i; (i = atomic_fetch_add(&b->next, 1)) < b->count;) {
        b->targets[i] = convert_one(b->projects[i], i, b);
        if (!b->targets[i]) atomic_store(&b->failed, 1);
    }
    return NULL;
}

/* The folder part of path ("." for a bare name), in a buffer the caller frees. */
static char *folder_of(const char *path) {
    const char *slash = strrchr(path, '/');
    if (!slash) return strdup(".");
    const size_t n = slash == path ? 1 : (size_t)(slash - path);
    char *folder = malloc(n + 1);
    if (folder) {
        memcpy(folder, path, n);
        folder[n] = '\0';
    }
    return folder;
}

static int compare_text(const void *a, const void *b) { return strcmp(*(char *const *)a, *(char *const *)b); }

/* Syncs each folder of the written targets once (fsync), or the first one's file system
 * (syncfs). 0 when all syncs succeeded. */
static int sync_folders(struct batch *b) {
    char **folders = calloc(b->count ? b->count : 1, sizeof *folders);
    size_t n = 0;
    int status = folders ? 0 : -1;
    for (size_t i = 0; folders && i < b->count; ++i)
        if (b->targets[i]) folders[n++] = folder_of(b->targets[i]);
    if (folders) qsort(folders, n, sizeof *folders, compare_text);
    for (size_t i = 0; i < n; ++i) {
        if (!folders[i] || (i > 0 && folders[i - 1] && strcmp(folders[i], folders[i - 1]) == 0)) continue;
        if (b->mode == SYNC_FS && i > 0) break;
        const int fd = open(folders[i], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 || (b->mode == SYNC_FS ? syncfs(fd) : fsync(fd)) != 0) status = -1;
        if (fd >= 0) close(fd);
    }
    for (size_t i = 0; i < n; ++i) free(folders[i]);
    free(folders);
    return status;
}

int main(int argc, char **argv) {
    struct batch b = {.mode = SYNC_EACH, .pid = (long)getpid()};
    unsigned jobs = 1;
    int first = 1;
    for (; first < argc && strncmp(argv[first], "--", 2) == 0; ++first) {
        if (strcmp(argv[first], "--no-sync") == 0) b.mode = SYNC_NONE;
        else if (strcmp(argv[first], "--syncfs") == 0) b.mode = SYNC_FS;
        else if (strcmp(argv[first], "--unnamed") == 0) b.unnamed = 1;
        else if (strcmp(argv[first], "--bytes") == 0 && first + 1 < argc) b.script_size = (size_t)atol(argv[++first]);
        else if (strcmp(argv[first], "--jobs") == 0 && first + 1 < argc) jobs = (unsigned)atoi(argv[++first]);
        else if (strcmp(argv[first], "--") == 0) {
            ++first;
            break;
        } else break;
    }
    if (first >= argc || jobs < 1) {
        fprintf(stderr, "usage: floor_convert [--no-sync | --syncfs] [--unnamed] [--bytes N] [--jobs N] PROJECT.lum...\n");
        return 2;
    }
    b.projects = argv + first;
    b.count = (size_t)(argc - first);
    b.targets = calloc(b.count, sizeof *b.targets);
    pthread_t *threads = calloc(jobs, sizeof *threads);
    if (!b.targets || !threads) return 1;
    unsigned started = 0;
    for (; started < jobs && started < b.count; ++started)
        if (pthread_create(&threads[started], NULL, work, &b) != 0) break;
    if (started == 0) work(&b);
    for (unsigned t = 0; t < started; ++t) pthread_join(threads[t], NULL);
    for (size_t i = 0; i < b.count; ++i)
        if (b.targets[i]) printf("%s\n", b.targets[i]);
    const int synced = b.mode == SYNC_NONE || sync_folders(&b) == 0;
    for (size_t i = 0; i < b.count; ++i) free(b.targets[i]);
    free(b.targets);
    free(threads);
    return fflush(stdout) == 0 && synced && !atomic_load(&b.failed) ? 0 : 1;
}
