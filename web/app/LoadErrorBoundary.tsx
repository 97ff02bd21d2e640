import { Component, type ReactNode } from 'react';
import './LoadErrorBoundary.css';

interface Props {
  children: ReactNode;
  /** Leaves the failed view for the home view. */
  home: () => void;
}

interface State {
  failed: boolean;
}

/**
 * Catches a game, assessment or report that fails to load or to render, so
 * one broken module never blanks the whole window. The root gives it a new
 * key on every view change, which clears the failure; the way home clears it
 * too, since the failed view may be home itself.
 */
export default class LoadErrorBoundary extends Component<Props, State> {
  state: State = { failed: false };

  static getDerivedStateFromError(): State {
    return { failed: true };
  }

  componentDidCatch(error: unknown): void {
    console.error(error);
  }

  private goHome = () => {
    this.setState({ failed: false });
    this.props.home();
  };

  render() {
    if (!this.state.failed) return this.props.children;
    return (
      <div className="rhythm-load-error" role="alert">
        <h2>训练场景打开失败</h2>
        <p>这个页面没能载入，请返回首页后再试一次。</p>
        <button type="button" onClick={this.goHome}>
          返回首页
        </button>
      </div>
    );
  }
}
