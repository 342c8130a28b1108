package ragbrawl.host;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.TimeUnit;

/**
 * The desktop stand-in for the host activity, run in a real JVM: the game reaches it through JNI
 * exactly as it reaches the activity on a phone. Ad cards are logged, the rewarded "video" counts
 * down on the game's clock, service entries are answered and data clearing calls back.
 *
 * <p>Host methods are the public instance methods taking only Strings. Everything the game does
 * not call by name (start-up, the clock, shutdown) is static, so no host call can reach it.
 *
 * <p>Callbacks go out on the activity's own UI thread, as an ad SDK's do on a phone; the calling
 * thread waits for them, so a message is always queued before the call that caused it returns.
 */
public class HostActivity {
    static final String EMAIL = "ragbrawl.support";

    private enum VideoEnd { WATCH, SKIP, FAIL }

    private static final class Card {
        final String placement;
        double remaining;
        Card(String placement, double remaining) {
            this.placement = placement;
            this.remaining = remaining;
        }
    }

    private final VideoEnd videoEnd;
    // The service pages, as the game's settings give them; unset, the entries open nothing.
    private final String moreGameUrl, policyUrl;
    private final double videoSeconds;
    private final double cardSeconds;
    private final List<Card> cards = new ArrayList<>();
    private final ExecutorService uiThread = Executors.newSingleThreadExecutor(r -> {
        Thread t = new Thread(r, "ragbrawl-host-ui");
        t.setDaemon(true);
        return t;
    });
    // The video now playing: its remaining seconds and the callback it sends when watched.
    private double videoLeft = -1;
    private String[] videoCallback;
    // Some ad services pay a watched video only after the game is back: this many seconds later
    // (negative: before the game is back, the default).
    private final double rewardAfterBack;
    private double rewardLeft = -1;
    private String[] rewardDue;
    // Whether the game is sent away: a card or the video covers it.
    private boolean away;

    protected HostActivity(String[] settings) {
        VideoEnd video = VideoEnd.WATCH;
        double seconds = 5.0, card = 1.5, late = -1;
        String more = "", policy = "";
        for (String s : settings) {
            int eq = s.indexOf('=');
            String key = eq < 0 ? s : s.substring(0, eq), value = eq < 0 ? "" : s.substring(eq + 1);
            switch (key) {
                case "video":
                    video = VideoEnd.valueOf(value.toUpperCase(java.util.Locale.ROOT));
                    break;
                case "videoSeconds":
                    seconds = Double.parseDouble(value);
                    break;
                case "cardSeconds":
                    card = Double.parseDouble(value);
                    break;
                case "moreGamesUrl":
                    more = value;
                    break;
                case "policyUrl":
                    policy = value;
                    break;
                case "rewardAfterBack":
                    late = Double.parseDouble(value);
                    break;
                default:
                    throw new IllegalArgumentException("unknown host setting '" + key + "'");
            }
        }
        videoEnd = video;
        videoSeconds = seconds;
        cardSeconds = card;
        rewardAfterBack = late;
        moreGameUrl = more;
        policyUrl = policy;
    }

    /**
     * Builds the activity from "key=value" settings (video=watch|skip|fail, videoSeconds, cardSeconds, moreGamesUrl,
     * policyUrl, rewardAfterBack: seconds after the game is back that a watched video pays).
     */
    public static Object create(String[] settings) {
        return new HostActivity(settings);
    }

    /** Advances cards and the video by {@code seconds} of the game's real-time clock. */
    public static void tick(Object activity, double seconds) {
        ((HostActivity) activity).advance(seconds);
    }

    /** Stops the UI thread; the activity sends nothing afterwards. */
    public static void stop(Object activity) {
        ((HostActivity) activity).shutdown();
    }

    // ---- placements: a card each ----
    public void ShowADOnPlay() { card("ShowADOnPlay"); }
    public void ShowADOnAnyWhere() { card("ShowADOnAnyWhere"); }
    public void ShowTestNative() { card("ShowTestNative"); }
    public void ShowTestChaPing() { card("ShowTestChaPing"); }
    public void ShowTestTable() { card("ShowTestTable"); }
    public void ShowOPPO() { card("ShowOPPO"); }
    public void ShowVIVO() { card("ShowVIVO"); }
    public void ShowOV() { card("ShowOV"); }
    public void ShowADOnStart() { card("ShowADOnStart"); }
    public void ShowADOnPause() { card("ShowADOnPause"); }
    public void ShowADOnFinish() { card("ShowADOnFinish"); }
    public void ShowLoading() { card("ShowLoading"); }
    public void ShowStart() { card("ShowStart"); }
    public void ShowADOnMusic() { card("ShowADOnMusic"); }
    public void ShowADOnRestart() { card("ShowADOnRestart"); }
    public void ShowWin() { card("ShowWin"); }

    // ---- rewarded video ----
    public void ShowVideo(String object, String method, String value) {
        if (videoEnd == VideoEnd.FAIL) throw new IllegalStateException("no video could be loaded");
        // The video is another activity over the game, for as long as it shows.
        videoLeft = videoSeconds;
        videoCallback = new String[] {object, method, value};
        updateAway();
        if (videoEnd == VideoEnd.SKIP) {
            // Closed before its end: nothing is paid out.
            RagbrawlPlayer.log("host: rewarded video closed early, no reward");
            videoLeft = -1;
            videoCallback = null;
            updateAway();
            return;
        }
        RagbrawlPlayer.log("host: rewarded video playing (" + videoSeconds + " s)");
        if (videoLeft <= 0) finishVideo();
    }

    // ---- service entries ----
    public void SetEmail(String object, String method, String value) { answer(object, method, EMAIL); }
    public void SetMoreGame(String object, String method, String value) { answer(object, method, "1"); }
    public void SetPolicy(String object, String method, String value) { answer(object, method, "1"); }
    public void MoreGame() { openPage(moreGameUrl); }
    public void Policy() { openPage(policyUrl); }

    private static void openPage(String url) {
        if (url.isEmpty()) RagbrawlPlayer.log("host: no page set for this entry");
        else RagbrawlPlayer.log("host: would open " + url + " in the browser");
    }

    public void CleanPackageData() {
        RagbrawlPlayer.clearGameData();
        answer("Vorn_LogOutButton", "CleanPackageCallBack", "");
    }

    public void VelmoExit() { RagbrawlPlayer.quitGame(); }

    // ---- inner working ----
    // An interstitial covers the screen as the video does: the game is away while a card is up.
    private void card(String placement) {
        cards.removeIf(c -> c.placement.equals(placement));
        cards.add(new Card(placement, cardSeconds));
        RagbrawlPlayer.log("host: ad card " + placement);
        updateAway();
    }

    private void advance(double seconds) {
        for (Card c : cards) c.remaining -= seconds;
        cards.removeIf(c -> c.remaining <= 0);
        if (rewardLeft >= 0) {
            rewardLeft -= seconds;
            if (rewardLeft <= 1e-9) {
                String[] cb = rewardDue;
                rewardLeft = -1;
                rewardDue = null;
                answer(cb[0], cb[1], cb[2]);
            }
        }
        if (videoLeft >= 0) {
            videoLeft -= seconds;
            if (videoLeft <= 1e-9) finishVideo();
        }
        updateAway();
    }

    private void finishVideo() {
        String[] cb = videoCallback;
        videoLeft = -1;
        videoCallback = null;
        RagbrawlPlayer.log("host: rewarded video watched");
        if (rewardAfterBack < 0) {
            answer(cb[0], cb[1], cb[2]);
        } else {
            rewardLeft = rewardAfterBack;
            rewardDue = cb;
        }
        updateAway();
    }

    private void updateAway() {
        boolean covering = videoLeft >= 0 || !cards.isEmpty();
        if (covering == away) return;
        away = covering;
        RagbrawlPlayer.gameAway(away);
    }

    /** Sends a message from the UI thread and waits until it is queued. */
    protected void answer(String object, String method, String value) {
        try {
            uiThread.submit(() -> RagbrawlPlayer.SendMessage(object, method, value)).get();
        } catch (ExecutionException e) {
            Throwable cause = e.getCause();
            if (cause instanceof RuntimeException) throw (RuntimeException) cause;
            throw new IllegalStateException(cause);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            throw new IllegalStateException("interrupted while answering " + method);
        }
    }

    protected void shutdown() {
        uiThread.shutdown();
        try {
            uiThread.awaitTermination(2, TimeUnit.SECONDS);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }
}
