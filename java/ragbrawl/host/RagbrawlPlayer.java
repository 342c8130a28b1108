package ragbrawl.host;

/**
 * The game's side of the activity bridge, as the engine's player class is on a phone: the game
 * reads the activity it calls from {@link #currentActivity}, and the host answers through
 * {@link #SendMessage}, from any thread.
 */
public final class RagbrawlPlayer {
    private RagbrawlPlayer() {}

    /** The activity whose methods the game calls by name; null when none is up. */
    public static volatile Object currentActivity;

    /**
     * Queues a message for the game's main thread: run {@code method(value)} on the scene object
     * named {@code object}. Safe from any thread; throws IllegalStateException when no game is
     * listening and NullPointerException for a null argument.
     */
    public static native void SendMessage(String object, String method, String value);

    /** One line for the game's log (shown on the main thread at the next frame). */
    public static native void log(String line);

    /** Asks the game to quit, as finishing the activity does on a phone. */
    public static native void quitGame();

    /** Deletes the game's stored preferences, as clearing the package's data does on a phone. */
    public static native void clearGameData();

    /** The activity's own screen (its video) covers the game, or has gone: the game goes away meanwhile. */
    public static native void gameAway(boolean away);
}
