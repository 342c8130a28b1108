package ragbrawl.host.test;

import ragbrawl.host.RagbrawlPlayer;

/**
 * A host activity for the jvm transport's tests: every String method echoes what it got back as
 * a message to the object "echo", so a test sees exactly what crossed the bridge.
 */
public class TestActivity {
    private final String label;

    TestActivity(String label) {
        this.label = label;
    }

    public static Object create(String[] settings) {
        for (String s : settings) {
            if (s.equals("fail")) throw new IllegalArgumentException("this activity refuses to start");
        }
        return new TestActivity("");
    }

    public static void tick(Object activity, double seconds) {}

    public static void stop(Object activity) {}

    private void echo(String method, String value) {
        RagbrawlPlayer.SendMessage("echo", label + method, value);
    }

    public void Zero() { echo("Zero", ""); }
    public void One(String a) { echo("One", a); }
    public void Two(String a, String b) { echo("Two", a + "|" + b); }
    public void Three(String a, String b, String c) { echo("Three", a + "|" + b + "|" + c); }

    public void Throws() { throw new IllegalStateException("广告没有准备好"); }
    public void ThrowsWith(String a, String b, String c) { throw new UnsupportedOperationException(a + b + c); }
    public void ThrowsError() { throw new AssertionError(); }

    /** Not host methods: a result, a static, a non-String argument. */
    public int Counted() { return 1; }
    public static void Static() {}
    public void Numbered(int n) {}

    /** Sends from a Java thread of its own and waits for it, as a host's UI thread would. */
    public void SendFromThread(String object, String method, String value) throws InterruptedException {
        Thread t = new Thread(() -> RagbrawlPlayer.SendMessage(object, method, value + "@" + Thread.currentThread().getName()),
                              "test-sender");
        t.start();
        t.join();
    }

    /** What the bridge says to a message it cannot take. */
    public void SendBad() {
        String[][] bad = {{null, "m", "v"}, {"o", null, "v"}, {"o", "m", null}, {"", "m", "v"}, {"o", "", "v"}};
        StringBuilder seen = new StringBuilder();
        for (String[] b : bad) {
            try {
                RagbrawlPlayer.SendMessage(b[0], b[1], b[2]);
                seen.append("sent;");
            } catch (RuntimeException e) {
                seen.append(e.getClass().getSimpleName()).append(';');
            }
        }
        echo("SendBad", seen.toString());
    }

    // A sender that keeps going until the game stops listening.
    private static Thread spammer;
    private static volatile String spammerEnd = "running";

    public void StartSpammer() {
        spammer = new Thread(() -> {
            try {
                for (int i = 0; i < 10_000_000; ++i) RagbrawlPlayer.SendMessage("echo", "Spam", Integer.toString(i));
                spammerEnd = "ran out";
            } catch (IllegalStateException e) {
                spammerEnd = "refused: " + e.getMessage();
            }
        }, "test-spammer");
        spammer.setDaemon(true);
        spammer.start();
    }

    /** How the sender ended; waits for it (called by the test over JNI, with no transport). */
    public static String awaitSpammer() throws InterruptedException {
        if (spammer != null) spammer.join(10_000);
        return spammerEnd;
    }

    public void LoneSurrogate() { echo("LoneSurrogate", "a\uD800b\uDC00c\uD83D\uDE00"); }

    public void Log(String line) { RagbrawlPlayer.log(line); }

    /** Puts another activity (of another class) in the player's field, or none. */
    public void Replace(String label) { RagbrawlPlayer.currentActivity = new OtherActivity(label); }
    public void Vanish() { RagbrawlPlayer.currentActivity = null; }

    public static class OtherActivity {
        private final String label;
        OtherActivity(String label) { this.label = label; }
        public void Zero() { RagbrawlPlayer.SendMessage("echo", label + "Zero", ""); }
    }
}
