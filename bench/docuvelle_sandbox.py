"""What the benchmarks share: a free port, a sandbox's registry file, and
waiting until a server listens."""
import socket
import time


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def reg_text(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def write_registry(path, main, data, file_id):
    """The configuration key of a fresh installation, first start pending."""
    with open(path, "w") as f:
        f.write("Windows Registry Editor Version 5.00\n\n")
        f.write("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarnwick Software\\Docuvelle\\Server]\n")
        f.write('"MainPath"=%s\n' % reg_text(main))
        f.write('"DataPath"=%s\n' % reg_text(data))
        f.write('"GSPath"="/usr/share/ghostscript"\n')
        f.write('"PortNumber"=dword:%08x\n' % 80)
        f.write('"FileId"=dword:%08x\n' % file_id)
        f.write('"FirstTime"=dword:%08x\n' % 1)


def wait_for_port(port, timeout=20):
    deadline = time.time() + timeout
    while time.time() < deadline:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=1):
                return True
        except OSError:
            time.sleep(0.05)
    return False
